"""The page dialogs the program gives no panel, on the real program against the fake web application:
the workspace page's prompt() answers null at once and shows nothing; a page with a beforeunload handler
(after a real click, so that the engine would ask) is left without the engine's question, both by a
navigation and on the close guard's "allow" (the page script counts the handler as unsaved work, so the
native confirm panel asks first, and "Continuar" allows), which removes the window."""
import re
import sys

import e2e
import program_workspace_close
import webapp
import workspace

CLOSE_ALLOW = r"^NAVIGATION workspace 0 murel-desktop://close/[A-Za-z0-9_-]{43}/allow$"


def click_page(window):
    """A real click into the page's first row (the text field): the page then has a user's gesture."""
    e2e.run(["xdotool", "mousemove", "--window", window, "200", "30", "click", "1"])


def loaded_after(web, served):
    web.wait_for_request(lambda r: r["number"] >= served and r["path"] == "/page-event"
                         and r["query"] == "name=load&value=desktop")


def case(session):
    with webapp.FakeWebApp(session.env) as web:
        program, window = workspace.open_workspace(session, web, [sys.argv[1]])
        click_page(window)
        # A prompt that were shown would hold the page, and its report, until someone answered it.
        web.act(click="ask-text")
        web.wait_for_page_event("prompt", "null", timeout=10)
        workspace.wait_visible_windows(program, 1)

        # Leaving the page by a navigation: the engine's question would hold the navigation.
        web.act(click="leave-guard")
        web.wait_for_page_event("leave-guard", "on")
        served = len(web.requests())
        web.act(go=web.url("/app?x=2"))
        program.expect(r"^LOAD workspace finished " + re.escape(web.url("/app?x=2")) + "$", timeout=10)
        loaded_after(web, served)

        # Leaving it by the close guard: "allow" removes the window with no question.
        click_page(window)
        web.act(click="leave-guard")
        web.wait_for_request(lambda r: r["number"] >= served and r["path"] == "/page-event"
                             and r["query"] == "name=leave-guard&value=on")
        e2e.wm_delete(window)
        e2e.press(program_workspace_close.confirm_panel(program), "Tab", "space")
        program.expect(CLOSE_ALLOW)
        program.expect(r"^DESTROYED workspace$", timeout=10)
        e2e.check(program.running(), "the program ended")
        workspace.wait_visible_windows(program, 1)  # the control window alone


if __name__ == "__main__":
    e2e.main(case)
