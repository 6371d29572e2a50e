"""IPC round trip: sequential invocations of `app_info` from the control page of the program (through
the shell's router, permission check and command table) against the same page in a plain WebKitGTK
window whose IPC scheme handler answers at once (the engine's floor). The page's clock is coarse (whole
milliseconds), so calls are timed in batches: each batch's time divided by its calls is one sample, and
the median and 99th percentile of the samples are printed for each, with their ratios.

    ipc_bench.py <program> <plain window> <page folder> [batches]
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
  const samples = [];
  for (let b = 0; b < BATCHES; b++) {
    const start = performance.now();
    for (let i = 0; i < PER_BATCH; i++) await call();
    samples.push((performance.now() - start) / PER_BATCH);
  }
  __observe('probe', {samples});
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


PER_BATCH = 50


def quantile(samples, q):
    ordered = sorted(samples)
    return ordered[min(len(ordered) - 1, int(q * len(ordered)))]


def main():
    program, plain, pages = sys.argv[1:4]
    batches = int(sys.argv[4]) if len(sys.argv) > 4 else 60
    probe = PROBE.replace("BATCHES", str(batches)).replace("PER_BATCH", str(PER_BATCH))
    results = {}
    for name, argv in [("program", [program, probe]), ("plain", [plain, pages, probe])]:
        samples = measure(argv)["samples"]
        results[name] = (quantile(samples, 0.5), quantile(samples, 0.99))
        print(f"{name:8s} IPC round trip: median {results[name][0]:.3f} ms, 99th percentile "
              f"{results[name][1]:.3f} ms ({batches} batches of {PER_BATCH} sequential calls)")
    (m1, p1), (m2, p2) = results["program"], results["plain"]
    print(f"ratio program / plain: median {m1 / m2:.2f}, 99th percentile {p1 / p2:.2f}")


main()
