"""Closing the workspace window while its page holds unsaved input, on the real program against the fake
web application: the page's question comes up as the native confirm panel; "Cancelar" (the default)
keeps the window, and the control page shows the close notice and comes forward; on the next close,
"Continuar" lets the window go and the control window comes forward; the program keeps running."""
import sys
import time

import e2e
import webapp
import workspace

CLOSE_LINK = r"murel-desktop://close/[A-Za-z0-9_-]{43}/"


def confirm_panel(program):
    """The modal panel of the program, once one is up: the one visible window titled "Murel" that the
    window manager is asked to keep modal."""
    program.expect(r"^CLOSE_REQUESTED workspace$")
    deadline = time.monotonic() + e2e.WAIT
    while True:
        panels = [w for w in e2e.search_windows("--pid", str(program.pid), name="Murel")
                  if "_NET_WM_STATE_MODAL" in e2e.xprop(w, "_NET_WM_STATE", gone_ok=True)]
        if panels:
            e2e.check(len(panels) == 1, f"{len(panels)} panels")
            return panels[0]
        e2e.check(time.monotonic() < deadline, "no panel")
        time.sleep(0.1)


def case(session):
    with webapp.FakeWebApp(session.env) as web:
        program, window = workspace.open_workspace(session, web, [sys.argv[1]])
        web.act(type="rascunho")
        web.wait_for_page_event("dirty", "1")
        workspace.wait_visible_windows(program, 1)

        e2e.wm_delete(window)
        e2e.press(confirm_panel(program), "Return")
        program.expect(r"^NAVIGATION workspace 0 " + CLOSE_LINK + "cancel$")
        workspace.control_text(program, workspace.CLOSE_REFUSED)
        workspace.wait_visible_windows(program, 2)
        e2e.check(not any(line == "DESTROYED workspace" for line in program.lines), "the window went")

        e2e.wm_delete(window)
        e2e.press(confirm_panel(program), "Tab", "space")
        program.expect(r"^NAVIGATION workspace 0 " + CLOSE_LINK + "allow$")
        program.expect(r"^DESTROYED workspace$")
        workspace.wait_visible_windows(program, 1)  # the control window, forward
        e2e.check(program.running(), "the program ended")
        e2e.check(workspace.documents_served(web) == 1, "the workspace page was loaded again")


if __name__ == "__main__":
    e2e.main(case)
