"""The update button of the workspace page on the real program against the fake web application: once
the control page has announced an update, the open page shows the button; after a full page load the
new document shows it again, once; clicking it brings the control window forward and the page stays."""
import re
import sys

import e2e
import webapp
import workspace

# Announces the update once the workspace window is open, that is once the control window is hidden.
ANNOUNCE = """
const announce = () => fetch('ipc://localhost/announce_update', {
  method: 'POST', headers: {'Content-Type': 'application/json'}, body: '{}'});
const whenHidden = () => {
  if (document.visibilityState !== 'hidden') return false;
  document.removeEventListener('visibilitychange', whenHidden);
  announce();
  return true;
};
if (!whenHidden()) document.addEventListener('visibilitychange', whenHidden);
"""
BUTTON = (1200 - 16 - 20, 820 - 16 - 20)  # the middle of the button, 16 px from the bottom right corner


def case(session):
    with webapp.FakeWebApp(session.env) as web:
        program, window = workspace.open_workspace(session, web, [sys.argv[1], ANNOUNCE])
        program.find(r"^ANSWER control announce_update 200 null$")
        web.wait_for_page_event("update-button", "/app:1")

        web.act(click="reload")
        program.expect(r"^NAVIGATION workspace 1 " + re.escape(web.url("/app?x=1")) + "$")
        web.wait_for_page_event("update-button", "/app?x=1:1")
        program.expect(r"^LOAD workspace finished " + re.escape(web.url("/app?x=1")) + "$")
        workspace.wait_visible_windows(program, 1)

        e2e.run(["xdotool", "mousemove", "--sync", "--window", window, str(BUTTON[0]), str(BUTTON[1]),
                 "click", "1"])
        program.expect(r"^NAVIGATION workspace 0 murel-desktop://updates$")
        workspace.wait_visible_windows(program, 2)  # the control window, forward
        e2e.check(workspace.documents_served(web) == 2, "the workspace page was loaded again")
        counts = [r["query"] for r in web.requests() if r["query"].startswith("name=update-button&")]
        e2e.check(len(counts) == 2, f"update buttons: {counts}")


if __name__ == "__main__":
    e2e.main(case)
