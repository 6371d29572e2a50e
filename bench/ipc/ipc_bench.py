"""IPC round trip: sequential invocations of `app_info` from the control page of the program (through
the shell's router, permission check and command table) against the same page in a plain WebKitGTK
window whose IPC scheme handler answers at once (the engine's floor). Prints the mean time of one
round trip for each and their ratio.

    ipc_bench.py <program> <plain window> <page folder> [calls]
"""
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile

PROBE = """
(async () => {
  const call = () => fetch('ipc://localhost/app_info', {method: 'POST',
    headers: {'Content-Type': 'application/json'}, body: '{}'}).then((r) => r.text());
  for (let i = 0; i < 20; i++) await call();  // warm-up
  // The page's clock is coarse (whole milliseconds), so one long run is timed as a whole.
  const start = performance.now();
  for (let i = 0; i < CALLS; i++) await call();
  __observe('probe', {mean_ms: (performance.now() - start) / CALLS});
})();
"""


def measure(argv):
    root = tempfile.mkdtemp(prefix="murel-bench-")
    env = dict(os.environ)
    for name in ["HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"]:
        env[name] = os.path.join(root, name.lower())
        os.makedirs(env[name])
    process = subprocess.Popen(argv, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                               start_new_session=True)
    try:
        for line in process.stdout:
            if line.startswith("PAGE control") and '"event":"probe"' in line:
                return json.loads(line.split(" ", 2)[2])
        raise RuntimeError(f"{argv[0]} ended before its probe reported")
    finally:
        os.killpg(process.pid, signal.SIGKILL)
        process.wait()
        shutil.rmtree(root, ignore_errors=True)


def main():
    program, plain, pages = sys.argv[1:4]
    calls = int(sys.argv[4]) if len(sys.argv) > 4 else 2000
    probe = PROBE.replace("CALLS", str(calls))
    shell = measure([program, probe])
    floor = measure([plain, pages, probe])
    for name, r in [("program", shell), ("plain", floor)]:
        print(f"{name:8s} IPC round trip: mean {r['mean_ms']:.3f} ms over {calls} sequential calls")
    print(f"ratio program / plain: {shell['mean_ms'] / floor['mean_ms']:.2f}")


main()
