"""Server redirects of the workspace's allowed addresses, on the real program against the fake web
application, which answers "/app?..." (and a document download) with a 302 to file:, data:, about:, a
scheme no one handles, or a page of the origin that the policy refuses. The window never stays without a
page that answers: a hop the engine offers is refused by the policy and the page stays; a hop the engine
ends itself brings the blank page back. Either way the control page shows the external-links notice,
and then Control+Q asks the page and ends the program with status 0 (the window's close, in one row).
"""
import re
import sys
from urllib.parse import quote

import e2e
import keyring
import webapp
import workspace

CLOSE_ALLOW = r"^NAVIGATION workspace 0 murel-desktop://close/[A-Za-z0-9_-]{43}/allow$"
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
        ]
        for number, (path, target, offered) in enumerate(rows):
            print(f"row {number}: {path}{target}", flush=True)
            program = start(session, web)
            window = e2e.find_window(program.pid, "Murel")
            web.act(go=web.url(path + quote(target, safe="")))
            if offered:
                hop = target if "://" in target else web.url(target)
                program.expect(r"^NAVIGATION workspace 0 " + re.escape(hop) + "$")
            else:
                program.expect(r"^LOAD workspace failed ")
                program.expect(r"^NAVIGATION workspace 1 " + re.escape(BLANK) + "$")
                program.expect(r"^LOAD workspace finished " + re.escape(BLANK) + "$")
            workspace.control_text(program, workspace.EXTERNAL_LINKS)
            e2e.check(not any(line.startswith("NAVIGATION workspace 1 file:") for line in program.lines),
                      "a file: address was let through")

            if number == 0:
                # The window's own close: the page answers, the window goes, the program stays.
                e2e.wm_delete(window)
                program.expect(CLOSE_ALLOW)
                program.expect(r"^DESTROYED workspace$")
                window = e2e.find_window(program.pid, "Murel")
            e2e.press(window, "ctrl+q")
            if number != 0:
                program.expect(CLOSE_ALLOW)
            e2e.check(program.wait() == 0, "exit status")


if __name__ == "__main__":
    e2e.main(case)
