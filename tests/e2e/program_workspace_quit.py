"""Control+Q in the workspace window while its page keeps a write request in flight, on the real program
against the fake web application: the page answers "busy", the window stays, the control window comes
forward and the program keeps running. Once the request has finished, Control+Q lets the window go and
the program ends with status 0."""
import sys

import e2e
import webapp
import workspace

CLOSE_LINK = r"murel-desktop://close/[A-Za-z0-9_-]{43}/"


def case(session):
    with webapp.FakeWebApp(session.env) as web:
        program, window = workspace.open_workspace(session, web, [sys.argv[1]])
        web.act(click="busy")
        web.wait_for_request(lambda r: r["path"] == "/api/work" and r["method"] == "POST")
        workspace.wait_visible_windows(program, 1)

        e2e.press(window, "ctrl+q")
        program.expect(r"^NAVIGATION workspace 0 " + CLOSE_LINK + "busy$")
        workspace.wait_visible_windows(program, 2)  # the control window, forward
        e2e.check(program.running(), "the program ended")
        e2e.check(not any(line == "DESTROYED workspace" for line in program.lines), "the window went")

        web.switch(hold_work=False)
        web.wait_for_page_event("work", "finished")
        e2e.press(window, "ctrl+q")
        program.expect(r"^NAVIGATION workspace 0 " + CLOSE_LINK + "allow$")
        e2e.check(program.wait() == 0, "exit status")


if __name__ == "__main__":
    e2e.main(case)
