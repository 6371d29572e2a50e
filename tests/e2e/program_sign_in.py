"""Sign-in in the system browser and the stored session, on the real program against the fake web
application: the click on "Entrar pelo navegador" opens the connect page in the stand-in browser, the
page polls every 4 s, the token lands in the keyring and the workspace opens on "/app" with the session
cookie; the next start checks the stored session with its cookie and opens the workspace the same way,
without a sign-in; a revoked session brings the sign-in button back and removes the keyring entry.
Afterwards the token is found in none of the run's output and files, the keyring's included (its file
is encrypted: only secret-tool reads the token). With E2E_PAGE_CACHE set, the workspace pages are served
with that Cache-Control and Vary: Cookie, which a disk cache would keep together with the request's
cookie."""
import os
import re
import sys
import time

import e2e
import keyring
import webapp

CLICK_SIGN_IN = """
const timer = setInterval(() => {
  const button = document.getElementById('login');
  if (button && !button.hidden) { clearInterval(timer); button.click(); }
}, 50);
"""


def page_text(program, fragment, timeout=e2e.WAIT):
    return program.expect(r"^PAGE control .*" + fragment, timeout)


def next_request(web, path, after, timeout=e2e.WAIT):
    return web.wait_for_request(lambda r: r["path"] == path and r["number"] > after, timeout)


def expect_workspace(program, web, command, token, after):
    """`command` answered "connected", and the workspace loaded "/app", whose request (the first one after
    request number `after`) carried exactly one cookie: the session's."""
    program.find(r'^ANSWER control ' + command + r' 200 "connected"$')
    program.find(r"^LOAD workspace finished " + re.escape(web.url("/app")) + "$")
    app = web.wait_for_request(lambda r: r["path"] == "/app" and r["method"] == "GET" and r["number"] > after)
    cookies = [value for name, value in app["header_list"] if name.lower() == "cookie"]
    e2e.check(cookies == ["murel_session=" + token], f"cookie headers of /app: {len(cookies)}")
    e2e.check(app["cookies"] == {"murel_session": token}, f"cookies of /app: {sorted(app['cookies'])}")


def stop(program, workspace=False):
    """Closes the program's windows: the workspace first (its page has nothing unsaved and lets it go),
    which brings the control window back, then the control window, which ends the program."""
    if workspace:
        e2e.wm_delete(e2e.find_window(program.pid, "Murel"))  # the control window is hidden meanwhile
        program.find(r"^DESTROYED workspace$")
    e2e.wm_delete(e2e.find_window(program.pid, "Murel"))
    e2e.check(program.wait() == 0, "exit status")


def token_files(root, token):
    """The files under `root` that hold the token as text of one or two bytes a character (web storage
    keeps the latter)."""
    forms = [token.encode(), token.encode("utf-16-le")]
    found = []
    for folder, _, files in os.walk(root):
        for name in files:
            path = os.path.join(folder, name)
            try:
                with open(path, "rb") as f:
                    content = f.read()
            except OSError:
                continue
            if any(form in content for form in forms):
                found.append(path)
    return found


def watch_files(root, token, seconds=5.0):
    """Fails as soon as a file holds the token, looking for `seconds`: the engine writes what it caches a
    moment after the page has loaded, and nothing announces that nothing will be written."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = token_files(root, token)
        e2e.check(not found, f"the token in {found}")
        time.sleep(0.25)


def case(session):
    env = session.env
    keyring.start(env)
    with webapp.FakeWebApp(env) as web:
        browser = webapp.install_standin_browser(env)
        if os.environ.get("E2E_PAGE_CACHE"):
            web.switch(page_cache=os.environ["E2E_PAGE_CACHE"])
        web.switch(pending_forever=True)
        program = session.start([sys.argv[1], CLICK_SIGN_IN])

        start = web.wait_for_request(lambda r: r["path"] == "/api/desktop/start")
        connect = web.url("/desktop/connect?request=" + web._control("GET", "/__test/state")["request_ids"][-1])
        deadline = time.monotonic() + e2e.WAIT
        while connect not in browser.urls():
            e2e.check(time.monotonic() < deadline, f"the browser was not given {connect}: {browser.urls()}")
            time.sleep(0.1)

        # Polls go out 4 s apart while the answer is pending.
        # Measured on the server's arrival times: how late this case sees a request does not count.
        first = next_request(web, "/api/desktop/exchange", start["number"])
        second = next_request(web, "/api/desktop/exchange", first["number"])
        gap = second["time"] - first["time"]
        e2e.check(gap >= 3.5, f"polls {gap:.2f}s apart")
        web.switch(pending_forever=False)
        next_request(web, "/api/desktop/exchange", second["number"], timeout=10)

        deadline = time.monotonic() + e2e.WAIT
        while not web.session_tokens() or keyring.lookup(env, web.origin) is None:
            e2e.check(time.monotonic() < deadline, "no token in the keyring")
            time.sleep(0.2)
        token = web.session_tokens()[-1]
        e2e.check(keyring.lookup(env, web.origin) == token, "the keyring holds another secret")
        e2e.check(token not in start["body"], "start body")
        expect_workspace(program, web, "login_poll", token, start["number"])
        watch_files(session.root, token)
        stop(program, workspace=True)

        # The next start checks the stored session with its cookie and opens the workspace, without a
        # sign-in.
        before = web.requests()[-1]["number"]
        program = session.start([sys.argv[1]])
        check = next_request(web, "/api/session", before)
        e2e.check(check["cookies"] == {"murel_session": token} or check["headers"].get("cookie") ==
                  "murel_session=" + token, f"cookie: {check['headers'].get('cookie')!r}")
        e2e.check("origin" not in check["headers"], "the session check carries no Origin")
        expect_workspace(program, web, "restore_session", token, check["number"])
        e2e.check(not any(r["path"] == "/api/desktop/start" for r in web.requests() if r["number"] > before),
                  "signed in again")
        stop(program, workspace=True)

        # Revoked on the server: the sign-in button comes back and the entry is gone.
        web.switch(revoke=True)
        program = session.start([sys.argv[1]])
        page_text(program, "Entrar pelo navegador")
        deadline = time.monotonic() + e2e.WAIT
        while keyring.lookup(env, web.origin) is not None:
            e2e.check(time.monotonic() < deadline, "the keyring entry was kept")
            time.sleep(0.2)
        stop(program)

    # The token is in no output and in no file under HOME and the XDG folders; only the keyring, through
    # secret-tool, gave it.
    for program in session.programs:
        e2e.check(not any(token in line for line in program.lines), "the token in the program's output")
    found = token_files(session.root, token)
    e2e.check(not found, f"the token in {found}")


if __name__ == "__main__":
    e2e.main(case)
