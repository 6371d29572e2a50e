"""The application runs once per session. With a workspace window open, closing the control window is
refused and the window is hidden; a second start of the program then makes no window of its own, ends
with status 0 at once, and brings the running program's control window back. A restart is not taken for
a second start: the program starts again in its own process and shows its control page."""
import re
import sys

import e2e


def map_state(window):
    return re.search(r"Map State: (\w+)", e2e.run(["xwininfo", "-id", window])).group(1)


def wait_for_map_state(window, wanted):
    e2e.check(e2e.poll(lambda: map_state(window) == wanted), f"control window not {wanted}")


def case(session):
    server = e2e.serve_remote_pages()
    url = f"http://127.0.0.1:{server.server_address[1]}/index.html"
    first = session.start([sys.argv[1], "", url])
    first.find(r'^PAGE control .*"event":"load"')
    first.find(r'^PAGE workspace .*"event":"load"')
    control = e2e.find_window(first.pid, "Murel")

    # The real window's close: refused while the workspace window exists, and the window hidden.
    e2e.wm_delete(control)
    first.expect(r"^CLOSE_REQUESTED control$")
    wait_for_map_state(control, "IsUnMapped")
    e2e.check(first.running(), "the close ended the program")

    second = session.start([sys.argv[1], "", url])
    e2e.check(second.wait() == 0, "the second start did not end with status 0")
    e2e.check(not any(line.startswith("WINDOW") for line in second.lines), second.lines)
    first.expect(r"^STARTED_AGAIN$")
    wait_for_map_state(control, "IsViewable")
    e2e.check(first.running(), "the first program ended")
    server.shutdown()


# Restarts once: the restarted program runs the probe again, with `__restarts` set.
RESTART_PROBE = """
if (typeof __restarts === 'undefined') {
  fetch('ipc://localhost/' + encodeURIComponent('plugin:process|restart'), {method: 'POST'});
}
"""


def restart_case(session):
    program = session.start([sys.argv[1], RESTART_PROBE])
    program.find(r"^ANSWER control plugin:process\|restart ")
    program.expect(r"^RESTARTED 1$")
    program.expect(r'^PAGE control .*"event":"load"')
    e2e.find_window(program.pid, "Murel")
    e2e.check(program.running(), "the restarted program ended")


e2e.main(restart_case if sys.argv[2:] == ["restart"] else case)
