"""The update's restart, timed as a user waits for it: with a stored session and the workspace window
open, the control page has downloaded a newer signed release and "Reiniciar e atualizar" is clicked;
from the workspace page's "allow" until the new program's control page has loaded (the install beside
the running program, its verification and rename, the restart and the new program's start-up). Printed
as the median over several rounds, each on a fresh copy of the program in a fresh HOME, beside the
median of a plain start of the same program to its control page for scale.

    restart_bench.py <observed program> <build folder> <release tool> <secret key> <e2e folder>
                     [rounds]   (MUREL_TEST_CERTS_DIR set)
"""
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "startup"))
from startup_bench import one_run  # noqa: E402

# Clicks "Reiniciar e atualizar" once the release is ready.
PROBE = """
const timer = setInterval(() => {
  const install = document.getElementById('install');
  if (install.hidden || install.disabled) return;
  clearInterval(timer);
  install.click();
}, 20);
"""
ALLOW = re.compile(r"^NAVIGATION workspace 0 murel-desktop://close/[A-Za-z0-9_-]{43}/allow$")
CONTROL_LOADED = re.compile(r'^PAGE control .*"event":"load"')


def fresh_env(root, base):
    env = dict(base)
    for name in ["HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"]:
        env[name] = os.path.join(root, name.lower())
        os.makedirs(env[name], exist_ok=True)
    return env


def one_restart(program, base_env):
    """Seconds from the page's "allow" to the restarted program's control page loaded."""
    root = tempfile.mkdtemp(prefix="murel-bench-restart-")
    copy = os.path.join(root, "installed", "murel-desktop")
    os.makedirs(os.path.dirname(copy))
    shutil.copy2(program, copy)
    process = subprocess.Popen([copy, PROBE], env=fresh_env(root, base_env), stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                               start_new_session=True)
    try:
        allowed = None
        for line in process.stdout:
            line = line.rstrip("\n")
            if allowed is None and ALLOW.match(line):
                allowed = time.monotonic()
            elif allowed is not None and CONTROL_LOADED.match(line):
                return time.monotonic() - allowed
        raise RuntimeError("the program ended before the restarted control page loaded")
    finally:
        os.killpg(process.pid, signal.SIGKILL)
        process.wait()
        shutil.rmtree(root, ignore_errors=True)


def main():
    program, build_dir, tool, key, e2e_dir = sys.argv[1:6]
    rounds = int(sys.argv[6]) if len(sys.argv) > 6 else 7
    sys.path.insert(0, e2e_dir)
    import keyring
    import update_release
    import webapp

    root = tempfile.mkdtemp(prefix="murel-bench-keyring-")
    env = fresh_env(root, os.environ)
    env["XDG_RUNTIME_DIR"] = os.path.join(root, "runtime")
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
    # The update client trusts the system's certificate store: here, the test CA.
    env["SSL_CERT_FILE"] = os.path.join(env["MUREL_TEST_CERTS_DIR"], "ca.pem")
    env["SSL_CERT_DIR"] = "/nonexistent"
    try:
        releases = os.path.join(root, "releases")
        update_release.make(tool, build_dir, key, releases)
        keyring.start(env)
        with webapp.FakeWebApp(env, releases_dir=releases) as web:
            keyring.store(env, web.origin, web.issue_token())
            one_restart(program, env)  # warm the file cache
            restarts = [one_restart(program, env) for _ in range(rounds)]
            starts = [one_run([program])[0] for _ in range(rounds)]
        restart, start = statistics.median(restarts), statistics.median(starts)
        print(f"from the page's allow to the new program's control page loaded {restart * 1000:7.0f} ms")
        print(f"a plain start to the control page loaded                       {start * 1000:7.0f} ms")
        print(f"ratio restart / plain start: {restart / start:.2f}  ({rounds} rounds, medians)")
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
