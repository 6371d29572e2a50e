"""The fake web application and the stand-in system browser, for the end-to-end cases.

    with webapp.FakeWebApp(session.env) as web:
        browser = webapp.install_standin_browser(session.env)
        program = session.start([...])
        web.wait_for_request(lambda r: r["path"] == "/app")

The server (tests/fixtures/fake_webapp/fake_webapp.py, whose docstring lists its pages, endpoints and
switches) runs as a process of its own at https://localhost:47443, the origin of the test program, with
the certificates in MUREL_TEST_CERTS_DIR. Its output goes to fake_webapp.log in the case's HOME.
"""
import json
import os
import ssl
import subprocess
import sys
import time
import urllib.error
import urllib.request
from urllib.parse import parse_qs

import e2e

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURE_DIR = os.environ.get("MUREL_FAKE_WEBAPP_DIR",
                             os.path.join(HERE, os.pardir, "fixtures", "fake_webapp"))
PORT = 47443
STANDIN_DESKTOP_ID = "murel-standin-browser.desktop"


def certs_dir(env):
    path = env.get("MUREL_TEST_CERTS_DIR")
    e2e.check(path and os.path.isfile(os.path.join(path, "ca.pem")),
              "MUREL_TEST_CERTS_DIR does not name the build's test certificates")
    return path


class FakeWebApp:
    def __init__(self, env, releases_dir=None, port=PORT):
        self._certs = certs_dir(env)
        self._tls = ssl.create_default_context(cafile=os.path.join(self._certs, "ca.pem"))
        argv = [sys.executable, os.path.join(FIXTURE_DIR, "fake_webapp.py"), "--port", str(port),
                "--certs", self._certs]
        if releases_dir:
            argv += ["--releases", releases_dir]
        self._log = open(os.path.join(env["HOME"], "fake_webapp.log"), "ab")
        self._process = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                         stderr=self._log, text=True)
        line = self._process.stdout.readline()  # the server ends (and so does this read) if it fails
        if not line.startswith("READY "):
            self.stop()
            e2e.fail(f"the fake web application did not start; see {self._log.name}")
        self.port = int(line.split()[1])
        self.origin = f"https://localhost:{self.port}"

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()

    def url(self, path):
        return self.origin + path

    def fetch(self, method, path, body=None, headers=None, timeout=e2e.WAIT):
        """(status, headers, body bytes) of one request; body is bytes, text or a JSON value."""
        if body is not None and not isinstance(body, (bytes, str)):
            body = json.dumps(body, separators=(",", ":"))
        if isinstance(body, str):
            body = body.encode("utf-8")
        request = urllib.request.Request(self.url(path), data=body, method=method, headers=headers or {})
        try:
            with urllib.request.urlopen(request, context=self._tls, timeout=timeout) as answer:
                return answer.status, answer.headers, answer.read()
        except urllib.error.HTTPError as answer:
            return answer.code, answer.headers, answer.read()

    def _control(self, method, path, value=None, timeout=e2e.WAIT):
        status, _, body = self.fetch(method, path, value, {"Content-Type": "application/json"}, timeout)
        answer = json.loads(body)
        e2e.check(status == 200, f"{method} {path}: {status} {answer}")
        return answer

    def requests(self):
        """Every request recorded so far, oldest first (see fake_webapp.py for the fields)."""
        return self._control("GET", "/__test/requests")["requests"]

    def wait_for_request(self, predicate, timeout=e2e.WAIT):
        """The first recorded request, earlier ones included, for which predicate(request) holds."""
        deadline = time.monotonic() + timeout
        seen = 0
        while True:
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                e2e.fail(f"no such request within {timeout}s; requests: "
                         + ", ".join(f"{r['method']} {r['path']}?{r['query']}" for r in self.requests()))
            # The server holds this until a request after the first `seen` is recorded, or the wait ends.
            wait = min(remaining, 15)
            batch = self._control("GET", f"/__test/requests?after={seen}&wait={wait:.3f}", timeout=wait + 15)
            for request in batch["requests"]:
                seen += 1
                if predicate(request):
                    return request

    def wait_for_page_event(self, name, value=None, timeout=e2e.WAIT):
        """The page's report of `name` (and `value`, when given), e.g. ("load", "desktop")."""
        def matches(request):
            if request["path"] != "/page-event":
                return False
            query = parse_qs(request["query"])
            return query.get("name") == [name] and (value is None or query.get("value") == [value])
        return self.wait_for_request(matches, timeout)

    def switch(self, **values):
        """Sets behaviour switches; answers all of them as they stand now."""
        return self._control("POST", "/__test/switch", values)

    def session_tokens(self):
        """The session tokens handed out so far, oldest first."""
        return self._control("GET", "/__test/state")["tokens"]

    def issue_token(self):
        """A session token the server accepts, made without a sign-in."""
        return self._control("POST", "/__test/token")["session_token"]

    def act(self, click=None, type=None, go=None):
        """Has the open /app (or /desktop/devices) page click the element with that id, type the text
        into its field, or go to the address. Only pages served before this call take it: wait for their
        "load" event first."""
        action = {"click": click} if click is not None else {"go": go} if go is not None else {"type": type}
        self._control("POST", "/__test/act", action)

    def stop(self):
        """Stops the server; its exit status (0 when it stopped cleanly)."""
        if self._process.poll() is None:
            self._process.stdin.close()  # the server stops at the end of its input
            try:
                self._process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self._process.kill()
                self._process.wait()
        self._process.stdout.close()
        self._log.close()
        return self._process.returncode


class StandinBrowser:
    def __init__(self, log_path):
        self.log_path = log_path

    def urls(self):
        try:
            with open(self.log_path, encoding="utf-8") as log:
                return [line.rstrip("\n") for line in log]
        except FileNotFoundError:
            return []


def install_standin_browser(env):
    """Makes the stand-in browser the default handler of https and http addresses for programs started
    with this environment (its XDG_DATA_HOME and XDG_CONFIG_HOME, as e2e.Session makes them)."""
    home = env["HOME"]
    data = env.get("XDG_DATA_HOME") or os.path.join(home, ".local", "share")
    config = env.get("XDG_CONFIG_HOME") or os.path.join(home, ".config")
    log_path = os.path.join(home, "standin-browser.log")
    script = os.path.join(os.path.abspath(FIXTURE_DIR), "standin_browser.py")
    ca = os.path.join(certs_dir(env), "ca.pem")

    # Exec= takes double-quoted arguments, in which \ " ` $ must be escaped.
    quote = lambda arg: '"' + "".join("\\" + c if c in '\\"`$' else c for c in arg) + '"'
    exec_line = " ".join(quote(a) for a in (sys.executable, script, log_path, ca)) + " %u"
    applications = os.path.join(data, "applications")
    os.makedirs(applications, exist_ok=True)
    with open(os.path.join(applications, STANDIN_DESKTOP_ID), "w", encoding="utf-8") as entry:
        entry.write("[Desktop Entry]\nType=Application\nName=Stand-in browser\n"
                    f"Exec={exec_line}\nNoDisplay=true\n"
                    "MimeType=x-scheme-handler/https;x-scheme-handler/http;\n")
    os.makedirs(config, exist_ok=True)
    with open(os.path.join(config, "mimeapps.list"), "w", encoding="utf-8") as mimeapps:
        mimeapps.write("[Default Applications]\n"
                       f"x-scheme-handler/https={STANDIN_DESKTOP_ID}\n"
                       f"x-scheme-handler/http={STANDIN_DESKTOP_ID}\n")
    return StandinBrowser(log_path)
