"""The quit accelerator (Control+Q) pressed in the control window goes through the application menu's
quit item: with no workspace window open the process ends with status 0."""
import sys

import e2e


def case(session):
    program = session.start([sys.argv[1]])
    window = e2e.find_window(program.pid, "Murel")
    e2e.check(program.running(), "program ended early")
    e2e.press(window, "ctrl+q")
    e2e.check(program.wait() == 0, "exit status")


e2e.main(case)
