"""The close of the workspace window, from the page's "allow" to the window gone: the observed program
with a stored session opens the workspace on the fake web application's "/app"; each round closes the
window as a user would, and times the program's report of the page's allow navigation to its report of
the window's destruction (both read from its output as they arrive, so the pipe's delay falls out).
The control page reopens the workspace each time it comes forward again, so all rounds share one
process. Prints the median, the 90th percentile and the worst round.

    close_bench.py <observed program> [rounds]

Needs a display and a session bus (the build target gives both), E2E_WM_DELETE and
MUREL_TEST_CERTS_DIR in the environment, and tests/e2e on the module path.
"""
import re
import statistics
import sys
import time

import e2e
import keyring
import webapp
import workspace

# Each time the control window comes forward (after a close), the control page signs in again with
# the stored session, which opens the workspace window anew.
REOPEN = """
document.addEventListener('visibilitychange', () => {
  if (document.visibilityState === 'visible') {
    fetch('ipc://localhost/restore_session', {method: 'POST',
      headers: {'Content-Type': 'application/json'}, body: '{}'});
  }
});
"""


def quantile(samples, q):
    ordered = sorted(samples)
    return ordered[min(len(ordered) - 1, int(q * len(ordered)))]


def one_close(program, web, served):
    """Waits for the workspace's next "/app" document, closes the window; answers the milliseconds from
    the allow navigation to the destruction."""
    program.expect(r"^LOAD workspace finished " + re.escape(web.url("/app")) + "$")
    web.wait_for_request(lambda r: r["path"] == "/page-event" and r["query"].startswith("name=load&")
                         and r["number"] > served)
    workspace.wait_visible_windows(program, 1)
    e2e.wm_delete(e2e.find_window(program.pid, "Murel"))
    program.expect(r"^NAVIGATION workspace 0 murel-desktop://close/[A-Za-z0-9_-]{43}/allow$")
    allowed = program.arrived
    program.expect(r"^DESTROYED workspace$")
    return (program.arrived - allowed) * 1000


def main():
    program_path = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    session = e2e.Session()
    try:
        keyring.start(session.env)
        with webapp.FakeWebApp(session.env) as web:
            keyring.store(session.env, web.origin, web.issue_token())
            program = session.start([program_path, REOPEN])
            samples = []
            served = -1
            for _ in range(rounds + 1):
                samples.append(one_close(program, web, served))
                served = web.requests()[-1]["number"]
            samples = samples[1:]  # the first close also warms the paths it takes
            print(f"workspace close, allow to window gone: median {statistics.median(samples):.2f} ms, "
                  f"90th percentile {quantile(samples, 0.9):.2f} ms, worst {max(samples):.2f} ms "
                  f"({rounds} rounds; aim: median at most 50 ms)")
    finally:
        session.close()


main()
