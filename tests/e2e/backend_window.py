"""A back-end window opens at its configured size with its title and minimum size, and a window
manager's close request reaches the shell, which lets it close; the loop then ends with status 0."""
import sys

import e2e


def case(session):
    harness = session.start(sys.argv[1:3] + ["policy.html"])
    harness.expect(r"^READY$")
    window = e2e.find_window(harness.pid, "Harness")
    e2e.check(e2e.geometry(window) == (440, 520), f"size {e2e.geometry(window)}")
    e2e.check(e2e.min_size(window) == (360, 420), f"minimum {e2e.min_size(window)}")
    harness.expect(r'^REPORT main .*"step":"loaded"')

    e2e.wm_delete(window)
    harness.expect(r"^CLOSE_REQUESTED main$")
    harness.expect(r"^DESTROYED main$")
    harness.expect(r"^EXIT 0$")
    e2e.check(harness.wait() == 0, "exit status")


e2e.main(case)
