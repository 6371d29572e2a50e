"""The update's restart, timed as a user waits for it: with a stored session and the workspace window
open, the control page has downloaded a newer signed release and "Reiniciar e atualizar" is clicked;
from the workspace page's "allow" until the new program's control page has loaded (the install beside
the running program, its verification and rename, the restart and the new program's start-up). Each
round is one restart, on a fresh copy of the program in a fresh HOME, followed by a plain start of the
same program to its control page (the order alternates between rounds), for scale; printed are the
medians and the min / median / max of the per-round ratio. A restart that does not reach the new
control page within RESTART_TIMEOUT fails the benchmark with what the program wrote.

    restart_bench.py <observed program> <build folder> <release tool> <secret key> <e2e folder>
                     [rounds]   (MUREL_TEST_CERTS_DIR set)
"""
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "startup"))
from startup_bench import Output, bench_session, fresh_env, kill_tree, one_run, print_spread  # noqa: E402

RESTART_TIMEOUT = 90.0  # seconds from the start to the restarted control page

# Clicks "Reiniciar e atualizar" whenever it is offered: once the release is ready, and again, as a person
# would, after the workspace page answered that it is busy and the flow returned to "ready".
PROBE = """
setInterval(() => {
  const install = document.getElementById('install');
  if (!install.hidden && !install.disabled) install.click();
}, 20);
"""
ALLOW = re.compile(r"^NAVIGATION workspace 0 murel-desktop://close/[A-Za-z0-9_-]{43}/allow$")
REFUSED = re.compile(r"^NAVIGATION workspace 0 murel-desktop://close/[A-Za-z0-9_-]{43}/(?!allow$)")
CONTROL_LOADED = re.compile(r'^PAGE control .*"event":"load"')


def one_restart(program, base_env):
    """(seconds from the page's "allow" to the restarted program's control page loaded, how many times
    the page refused the close question first)."""
    root = tempfile.mkdtemp(prefix="murel-bench-restart-")
    copy = os.path.join(root, "installed", "murel-desktop")
    os.makedirs(os.path.dirname(copy))
    shutil.copy2(program, copy)
    process = subprocess.Popen([copy, PROBE], env=fresh_env(root, base_env), stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                               start_new_session=True)
    lines = []
    try:
        output = Output(process.stdout)
        deadline = time.monotonic() + RESTART_TIMEOUT
        allowed = None
        while True:
            try:
                line = output.next_line(deadline)
            except TimeoutError:
                raise RuntimeError(f"the restart did not reach the new control page within "
                                   f"{RESTART_TIMEOUT:.0f} s; the program wrote:\n" + "\n".join(lines)) from None
            if line is None:
                raise RuntimeError("the program ended before the restarted control page loaded:\n" + "\n".join(lines))
            lines.append(line)
            if allowed is None and ALLOW.match(line):
                allowed = time.monotonic()
            elif allowed is not None and CONTROL_LOADED.match(line):
                return time.monotonic() - allowed, sum(1 for seen in lines if REFUSED.match(seen))
    finally:
        kill_tree(process)
        shutil.rmtree(root, ignore_errors=True)


def main():
    program, build_dir, tool, key, e2e_dir = sys.argv[1:6]
    rounds = int(sys.argv[6]) if len(sys.argv) > 6 else 7
    sys.path.insert(0, e2e_dir)
    import keyring
    import update_release
    import webapp

    with bench_session() as env:
        # The update client trusts the system's certificate store: here, the test CA.
        env["SSL_CERT_FILE"] = os.path.join(env["MUREL_TEST_CERTS_DIR"], "ca.pem")
        env["SSL_CERT_DIR"] = "/nonexistent"
        releases = os.path.join(env["HOME"], "releases")
        update_release.make(tool, build_dir, key, releases)
        with webapp.FakeWebApp(env, releases_dir=releases) as web:
            keyring.store(env, web.origin, web.issue_token())
            one_restart(program, env)  # warm the file cache
            restarts, starts, refusals = [], [], 0
            for index in range(rounds):
                if index % 2 == 1:
                    starts.append(one_run([program])[0])
                took, refused = one_restart(program, env)
                restarts.append(took)
                refusals += refused
                if index % 2 == 0:
                    starts.append(one_run([program])[0])
    restart, start = statistics.median(restarts), statistics.median(starts)
    print(f"from the page's allow to the new program's control page loaded {restart * 1000:7.0f} ms")
    print(f"a plain start to the control page loaded                       {start * 1000:7.0f} ms")
    print_spread(f"ratio restart / plain start over {rounds} rounds", [r / s for r, s in zip(restarts, starts)])
    print(f"the workspace page refused the close question {refusals} times before it allowed it")


if __name__ == "__main__":
    main()
