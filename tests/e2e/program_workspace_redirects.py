"""Server redirects of the workspace's allowed addresses, on the real program against the fake web
application, which answers "/app?..." (and a document download) with a 302 to file:, data:, about:, a
scheme no one handles, or a page of the origin that the policy refuses. The window never stays without a
page that answers: a hop the engine offers is refused by the policy and the page stays; a hop the engine
ends itself brings the blank page back (also as the second hop of two). Either way the control page shows the external-links notice,
and then Control+Q asks the page and ends the program with status 0 (the window's close, in one row).
"""
import json
import re
import sys
import time
from urllib.parse import quote

import e2e
import keyring
import webapp
import workspace

CLOSE_ANSWER = r"^NAVIGATION workspace 0 murel-desktop://close/[A-Za-z0-9_-]{43}/(\w+)$"
BLANK = "shell://localhost/blank.html"


def start(session, web):
    """The program with a stored session, once its workspace page "/app" has loaded and takes actions."""
    keyring.store(session.env, web.origin, web.issue_token())
    served = len(web.requests())
    program = session.start([sys.argv[1]])
    program.find(r"^LOAD workspace finished " + re.escape(web.url("/app")) + "$")
    web.wait_for_request(lambda r: r["number"] >= served and r["path"] == "/page-event"
                         and r["query"] == "name=load&value=desktop")
    return program


def noticed(program, since):
    """Waits for the external-links notice in the control page, also when it came before a line that
    an earlier expect took."""
    for line in program.lines[since:]:
        match = re.match(r"^PAGE control (\{.*\})$", line)
        if match and workspace.EXTERNAL_LINKS in json.loads(match.group(1)).get("text", ""):
            return
    workspace.control_text(program, workspace.EXTERNAL_LINKS)


def until_allowed(program, ask):
    """Asks the page to close until it allows. The observed build's own reports from a page that has
    just loaded are write requests, during which the page rightly answers "busy"."""
    for _ in range(10):
        ask()
        answer = program.expect(CLOSE_ANSWER).group(1)
        if answer == "allow":
            return
        e2e.check(answer == "busy", f"the page answered {answer}")
        time.sleep(0.5)
    e2e.fail("the page stayed busy")


def case(session):
    keyring.start(session.env)
    with webapp.FakeWebApp(session.env) as web:
        rows = [
            # (where the page goes, where the server sends it, whether the engine asks the policy)
            ("/app?redirect=", "file:///etc/passwd", False),
            ("/api/document?redirect=", "file:///etc/passwd", False),
            ("/app?redirect=", "data:text/html,<p>x</p>", False),
            ("/app?redirect=", "about:blank", False),
            ("/app?redirect=", "murel-nada://pagina/x", True),
            ("/app?redirect=", "/conta", True),
            # Two hops: the engine offers the first, an allowed page, and ends the second itself.
            ("/app?redirect=", "/app?redirect=" + quote("file:///etc/passwd", safe=""), False),
        ]
        for number, (path, target, offered) in enumerate(rows):
            print(f"row {number}: {path}{target}", flush=True)
            program = start(session, web)
            window = e2e.find_window(program.pid, "Murel")
            served = len(program.lines)
            web.act(go=web.url(path + quote(target, safe="")))
            if offered:
                hop = target if "://" in target else web.url(target)
                program.expect(r"^NAVIGATION workspace 0 " + re.escape(hop) + "$")
            else:
                if target.startswith("/"):
                    program.expect(r"^NAVIGATION workspace 1 " + re.escape(web.url(target)) + "$")
                program.expect(r"^LOAD workspace failed ")
                program.expect(r"^NAVIGATION workspace 1 " + re.escape(BLANK) + "$")
                program.expect(r"^LOAD workspace finished " + re.escape(BLANK) + "$")
            noticed(program, served)
            e2e.check(not any(line.startswith("NAVIGATION workspace 1 file:") for line in program.lines),
                      "a file: address was let through")

            if number == 0:
                # The window's own close: the page answers, the window goes, the program stays.
                until_allowed(program, lambda: e2e.wm_delete(window))
                program.expect(r"^DESTROYED workspace$")
                e2e.press(e2e.find_window(program.pid, "Murel"), "ctrl+q")
            else:
                until_allowed(program, lambda: e2e.press(window, "ctrl+q"))
            e2e.check(program.wait() == 0, "exit status")


if __name__ == "__main__":
    e2e.main(case)
