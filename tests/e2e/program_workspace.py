"""The workspace window on the real program against the fake web application: a stored session opens it
on the local blank page and then on "/app", whose request carries exactly the session cookie; the control
window is hidden. Closing the workspace window asks the page, which has nothing unsaved and answers
"allow": the window goes and the control window comes back; closing that one ends the program."""
import sys

import e2e
import keyring
import webapp


def case(session):
    env = session.env
    keyring.start(env)
    with webapp.FakeWebApp(env) as web:
        token = web.issue_token()
        keyring.store(env, web.origin, token)
        program = session.start([sys.argv[1]])

        program.find(r"^NAVIGATION workspace 1 shell://localhost/blank\.html$")
        program.expect(r"^LOAD workspace finished " + web.url("/app") + "$")
        app = web.wait_for_request(lambda r: r["path"] == "/app" and r["method"] == "GET")
        e2e.check(app["headers"].get("cookie") == "murel_session=" + token,
                  f"cookie of /app: {app['headers'].get('cookie')!r}")

        workspace = e2e.find_window(program.pid, "Murel")
        width, height = e2e.geometry(workspace)
        e2e.check((width, height) == (1200, 820), f"size {width}x{height}")
        e2e.check(e2e.min_size(workspace) == (760, 560), "minimum size")

        e2e.wm_delete(workspace)
        program.expect(r"^NAVIGATION workspace 0 murel-desktop://close/[A-Za-z0-9_-]{43}/allow$")
        program.expect(r"^DESTROYED workspace$")
        control = e2e.find_window(program.pid, "Murel")
        e2e.wm_delete(control)
        e2e.check(program.wait() == 0, "exit status")
        e2e.check(not any(token in line for line in program.lines), "the token in the program's output")


if __name__ == "__main__":
    e2e.main(case)
