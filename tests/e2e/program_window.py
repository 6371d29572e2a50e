"""The program starts with its control window: 440 x 520, titled "Murel", not to be made smaller than
360 x 420, with the application's icon (32 x 32, the blue rounded square with the white letter).
Closing it while no workspace window exists ends the process with status 0."""
import sys

import e2e

BLUE, WHITE = 0xFF36586B, 0xFFFFFFFF


def case(session):
    program = session.start([sys.argv[1]])
    window = e2e.find_window(program.pid, "Murel")
    e2e.check(e2e.geometry(window) == (440, 520), f"size {e2e.geometry(window)}")
    e2e.check(e2e.min_size(window) == (360, 420), f"minimum {e2e.min_size(window)}")
    width, height, pixels = e2e.window_icon(window)
    e2e.check((width, height) == (32, 32), f"icon of {width} x {height}")
    at = lambda x, y: pixels[y * 32 + x]
    e2e.check(at(0, 0) >> 24 == 0, "the icon's corner is not transparent")
    e2e.check(at(3, 16) == BLUE and at(9, 16) == WHITE, f"icon pixels {at(3, 16):#x} {at(9, 16):#x}")
    e2e.check(program.running(), "program ended early")

    e2e.wm_delete(window)
    e2e.check(program.wait() == 0, "exit status")


e2e.main(case)
