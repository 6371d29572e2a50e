"""What the workspace cases share: the program started with a stored session, so that it opens the
workspace window on the fake web application's "/app", and the control page's text as it changes."""
import json
import re
import sys
import time

import e2e
import keyring
import webapp

sys.path.append(webapp.FIXTURE_DIR)
import pages  # noqa: E402  the fake web application's pages: their links and rows

EXTERNAL_LINKS = ("Abra links externos no navegador. Para entrar novamente, conclua seu trabalho e feche a "
                  "janela da Murel.")
CLOSE_REFUSED = "A janela continua aberta. Conclua a operação ou confira as alterações antes de fechar."


def open_workspace(session, web, argv):
    """Starts the program (argv) with a valid session in the keyring and waits until the workspace page
    "/app" has loaded with the page script in place. Answers (program, workspace window id)."""
    keyring.start(session.env)
    keyring.store(session.env, web.origin, web.issue_token())
    program = session.start(argv)
    program.find(r"^LOAD workspace finished " + re.escape(web.url("/app")) + "$")
    web.wait_for_page_event("load", "desktop")
    return program, e2e.find_window(program.pid, "Murel")


def control_text(program, fragment, timeout=e2e.WAIT):
    """The next text of the control page, from now on, that holds `fragment`."""
    while True:
        match = program.expect(r"^PAGE control (\{.*\"event\":\"text\".*\})$", timeout)
        text = json.loads(match.group(1)).get("text", "")
        if fragment in text:
            return text


def workspace_loads(program):
    """The page loads of the workspace webview seen so far, as (started|finished, address)."""
    found = [re.match(r"^LOAD workspace (started|finished) (.*)$", line) for line in program.lines]
    return [m.groups() for m in found if m]


def documents_served(web):
    """How many documents of the web application have loaded so far (their "load" reports)."""
    return sum(1 for r in web.requests() if r["path"] == "/page-event" and r["query"].startswith("name=load&"))


def visible_windows(program, name="Murel"):
    """How many windows of the program titled `name` are visible now."""
    return len(e2e.search_windows("--pid", str(program.pid), name=name))


def wait_visible_windows(program, count, name="Murel"):
    deadline = time.monotonic() + e2e.WAIT
    while visible_windows(program, name) != count:
        e2e.check(time.monotonic() < deadline,
                  f"{visible_windows(program, name)} visible windows titled {name!r}, not {count}")
        time.sleep(0.1)
