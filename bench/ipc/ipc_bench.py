"""IPC round trip: sequential invocations of `app_info` from the control page of the program (through
the shell's router, permission check and command table) against the same request, a bare fetch, in a
plain WebKitGTK window whose IPC scheme handler answers at once (the engine's floor). The page's clock is
coarse (whole milliseconds), so calls are timed in batches: each batch's time divided by its calls is one
sample. The two programs run in alternating rounds, each in a fresh process; the median and 99th
percentile of all samples are printed for each, with their ratios, and the spread of the ratio of the
rounds' medians.

    ipc_bench.py <program> <plain window> <page folder> [rounds [batches per round]]
"""
import json
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

PROBE = """
(async () => {
  const call = () => fetch('ipc://localhost/app_info', {method: 'POST',
    headers: {'Shell-Arguments': '%7B%7D'}}).then((r) => r.text());
  for (let i = 0; i < 200; i++) await call();  // warm-up
  const samples = [];
  for (let b = 0; b < BATCHES; b++) {
    const start = performance.now();
    for (let i = 0; i < PER_BATCH; i++) await call();
    samples.push((performance.now() - start) / PER_BATCH);
  }
  __observe('probe', {samples});
})();
"""


sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "startup"))
from startup_bench import wait_for_name_released  # noqa: E402


def measure(argv):
    root = tempfile.mkdtemp(prefix="murel-bench-")
    env = dict(os.environ, OBSERVED_QUIET_INVOCATIONS="1")  # the harness's own lines are not timed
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
        wait_for_name_released()
        shutil.rmtree(root, ignore_errors=True)


PER_BATCH = 50


def quantile(samples, q):
    ordered = sorted(samples)
    return ordered[min(len(ordered) - 1, int(q * len(ordered)))]


def main():
    program, plain, pages = sys.argv[1:4]
    rounds = int(sys.argv[4]) if len(sys.argv) > 4 else 8
    batches = int(sys.argv[5]) if len(sys.argv) > 5 else 40
    probe = PROBE.replace("BATCHES", str(batches)).replace("PER_BATCH", str(PER_BATCH))
    samples = {"program": [], "plain": []}
    round_ratios = []
    for _ in range(rounds):
        medians = {}
        for name, argv in [("program", [program, probe]), ("plain", [plain, pages, probe])]:
            got = measure(argv)["samples"]
            samples[name].extend(got)
            medians[name] = quantile(got, 0.5)
        round_ratios.append(medians["program"] / medians["plain"])
    results = {}
    for name, got in samples.items():
        results[name] = (quantile(got, 0.5), quantile(got, 0.99))
        print(f"{name:8s} IPC round trip: median {results[name][0]:.3f} ms, 99th percentile "
              f"{results[name][1]:.3f} ms ({rounds} rounds of {batches} batches of {PER_BATCH} sequential calls)")
    (m1, p1), (m2, p2) = results["program"], results["plain"]
    print(f"ratio program / plain: median {m1 / m2:.2f}, 99th percentile {p1 / p2:.2f}; "
          f"per-round median ratios {min(round_ratios):.2f} to {max(round_ratios):.2f} "
          f"(middle {statistics.median(round_ratios):.2f})")


main()
