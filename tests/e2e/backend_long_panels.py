"""A panel whose message is 4,000 characters without a space, or hundreds of lines, stays within the
screen: the text wraps and scrolls, and the buttons stay in reach of the keyboard (Return answers the
default button) and of the mouse (a click on the confirm button answers true)."""
import re
import sys

import e2e

SCREEN = (1280, 1024)


def panel_within_screen(harness):
    window = e2e.find_window(harness.pid, "Murel")
    width, height = e2e.geometry(window)
    e2e.check(width <= SCREEN[0] and height <= SCREEN[1], f"panel of {width} x {height} px")
    return window, width, height


def case(session):
    harness = session.start(sys.argv[1:3] + ["long_dialogs.html", "--panels"])
    harness.expect(r"^PANELS_INSTALLED$")

    harness.expect(r"^PANEL_TEXT x{4000}$")
    window, _, _ = panel_within_screen(harness)
    e2e.press(window, "Return")
    e2e.check('"value":false' in harness.expect(r'"step":"wide-confirm"').string, "Return confirmed")

    harness.expect(r"^PANEL_TEXT linha$")
    window, width, height = panel_within_screen(harness)
    # The confirm button is the last one, at the panel's bottom right: click near that corner.
    e2e.run(["xdotool", "mousemove", "--window", window, str(width - 40), str(height - 25), "click", "1"])
    e2e.check('"value":true' in harness.expect(r'"step":"tall-confirm"').string, "the click did not confirm")


e2e.main(case)
