"""The workspace window's links on the real program against the fake web application: an outside https
link goes to the stand-in system browser with no notice while the workspace page stays where it is; a
camera request is denied without a prompt and the page sees the refusal; a link to another page of the
web application is refused and its notice reaches the control page, which comes forward."""
import re
import sys
import time

import e2e
import webapp
import workspace


def case(session):
    with webapp.FakeWebApp(session.env) as web:
        browser = webapp.install_standin_browser(session.env)
        program, _ = workspace.open_workspace(session, web, [sys.argv[1]])
        workspace.wait_visible_windows(program, 1)  # the control window is hidden
        loads = len(workspace.workspace_loads(program))
        outside = workspace.pages.OUTSIDE_LINK

        # An outside https link: the system browser gets it, the page stays, no notice.
        web.act(click="outside-link")
        program.expect(r"^NAVIGATION workspace 0 " + re.escape(outside) + "$")
        deadline = time.monotonic() + e2e.WAIT
        while outside not in browser.urls():
            e2e.check(time.monotonic() < deadline, f"the browser was not given {outside}: {browser.urls()}")
            time.sleep(0.1)

        # A camera request: denied by the hook, no prompt; the same page reports the refusal.
        web.act(click="camera")
        program.expect(r"^MEDIA workspace camera deny$")
        camera = web.wait_for_page_event("camera")
        e2e.check(camera["query"].endswith("value=NotAllowedError"), f"camera: {camera['query']}")

        e2e.check(workspace.workspace_loads(program)[loads:] == [], "the workspace page changed: "
                  + repr(workspace.workspace_loads(program)[loads:]))
        e2e.check(not any(line.startswith("PAGE control") and workspace.EXTERNAL_LINKS in line
                          for line in program.lines), "a notice for the outside link or the camera")
        e2e.check(workspace.visible_windows(program) == 1, "the control window came forward")
        e2e.check(browser.urls() == [outside], f"browser: {browser.urls()}")

        # Another page of the origin: refused, the control window comes back with the notice.
        web.act(click="other-page")
        program.expect(r"^NAVIGATION workspace 0 " + re.escape(web.url("/relatorios")) + "$")
        workspace.control_text(program, workspace.EXTERNAL_LINKS)
        workspace.wait_visible_windows(program, 2)
        e2e.check(not any(r["path"] == "/relatorios" for r in web.requests()), "/relatorios was requested")
        e2e.check(workspace.workspace_loads(program)[loads:] == [], "the workspace page changed")
        e2e.check(len(browser.urls()) == 1, f"browser: {browser.urls()}")


if __name__ == "__main__":
    e2e.main(case)
