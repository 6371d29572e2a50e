"""The program starts with its control window: 440 x 520, titled "Murel", not to be made smaller than
360 x 420. Closing it while no workspace window exists ends the process with status 0."""
import sys

import e2e


def case(session):
    program = session.start([sys.argv[1]])
    window = e2e.find_window(program.pid, "Murel")
    e2e.check(e2e.geometry(window) == (440, 520), f"size {e2e.geometry(window)}")
    e2e.check(e2e.min_size(window) == (360, 420), f"minimum {e2e.min_size(window)}")
    e2e.check(program.running(), "program ended early")

    e2e.wm_delete(window)
    e2e.check(program.wait() == 0, "exit status")


e2e.main(case)
