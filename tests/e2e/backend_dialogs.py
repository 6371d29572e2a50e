"""A page's alert and confirm are answered through modal native panels titled with the panels' title
and showing the panels' text of the message: the alert returns once dismissed, Return answers a
confirm with false (its default button) and activating the confirm button answers true."""
import re
import sys

import e2e


def panel(harness, message):
    harness.expect(r"^PANEL_TEXT " + re.escape(message) + "$")
    window = e2e.find_window(harness.pid, "Murel")
    state = e2e.xprop(window, "_NET_WM_STATE")
    e2e.check("_NET_WM_STATE_MODAL" in state, "panel not modal: " + state)
    e2e.check("window id" in e2e.xprop(window, "WM_TRANSIENT_FOR"), "panel has no parent window")
    return window


def case(session):
    harness = session.start(sys.argv[1:3] + ["dialogs.html", "--panels"])
    harness.expect(r"^PANELS_INSTALLED$")

    e2e.press(panel(harness, "Olá, mundo"), "Return")
    harness.expect(r'"step":"alert-returned"')

    e2e.press(panel(harness, "Primeira pergunta"), "Return")
    e2e.check('"value":false' in harness.expect(r'"step":"first-confirm"').string, "Return confirmed")

    e2e.press(panel(harness, "Segunda pergunta"), "Tab", "space")
    e2e.check('"value":true' in harness.expect(r'"step":"second-confirm"').string, "Continuar did not confirm")


e2e.main(case)
