"""IPC round trip: sequential invocations of `app_info` from the control page of the program (through
the shell's router, permission check and command table) against the same request, a bare fetch, in a
plain WebKitGTK window whose IPC scheme handler answers at once (the engine's floor).

Both run at the same time and take turns by the clock: time is cut into slots of SLOT_MS, the program
calls in the even slots and the plain window in the odd ones, each idle in the other's, so that both
meet the same load of the machine. The program's page starts only once its own start-up calls
(app_info, the session check and the update check) have answered; the plain window is started then,
and only the slots after both pages were ready count. The page's clock is coarse (whole milliseconds), so calls are timed in batches; one
sample is the time per call over one slot. Each round is a fresh pair of processes; printed are the
medians of all samples, the 99th percentiles, and the min / median / max over the rounds of the ratio
of the rounds' medians.

    ipc_bench.py <program> <plain window> <page folder> [rounds [seconds per round]]
"""
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "startup"))
from startup_bench import Output, bench_session, fresh_env, kill_tree, print_spread, wait_for_name_released  # noqa: E402,E501

SLOT_MS = 200
PER_BATCH = 20

PROBE = """
(async () => {
  const call = () => fetch('ipc://localhost/app_info', {method: 'POST',
    headers: {'Shell-Arguments': '%7B%7D'}}).then((r) => r.text());
  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  while (!(READY)) await sleep(20);
  for (let i = 0; i < 200; i++) await call();  // warm-up
  const ready = Date.now();
  __observe('ready', {ready});
  const end = ready + DURATION;
  const samples = [];
  let batch = 0;  // how long the last batch took, in ms
  while (Date.now() < end) {
    const now = Date.now();
    const slot = Math.floor(now / SLOT);
    const slotEnd = (slot + 1) * SLOT;
    if (slot % 2 !== PARITY) {
      await sleep(slotEnd - now);
      continue;
    }
    let calls = 0;
    let spent = 0;
    // A batch starts only if it can end inside the slot, with a margin for the other's first call.
    while (Date.now() + 2 * batch + 5 < slotEnd) {
      const start = performance.now();
      for (let i = 0; i < PER_BATCH; i++) await call();
      batch = performance.now() - start;
      spent += batch;
      calls += PER_BATCH;
    }
    if (calls > 0) samples.push([slot, spent / calls]);
    await sleep(Math.max(0, slotEnd - Date.now()));
  }
  __observe('probe', {ready, samples});
})();
"""

# The program's start-up calls are done once "Buscar atualização" is enabled again, at the end of the
# update check that follows app_info and the session check. The plain window's page makes none.
PROGRAM_READY = "!document.getElementById('check').disabled"
PLAIN_READY = "true"


# The plain window starts once the program is ready; the program goes on for this much longer, so that
# the two measure side by side for the whole duration.
LEAD_SECONDS = 10


def probe(ready, parity, seconds):
    return (PROBE.replace("READY", ready).replace("PARITY", str(parity)).replace("DURATION", str(seconds * 1000))
            .replace("SLOT", str(SLOT_MS)).replace("PER_BATCH", str(PER_BATCH)))


def wait_for(output, event, deadline):
    while True:
        line = output.next_line(deadline)
        if line is None:
            raise RuntimeError("a program ended before its probe reported")
        if line.startswith("PAGE control") and f'"event":"{event}"' in line:
            return json.loads(line.split(" ", 2)[2])


def start(argv, root):
    env = dict(fresh_env(root), OBSERVED_QUIET_INVOCATIONS="1")  # the harness's own lines are not timed
    process = subprocess.Popen(argv, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                               start_new_session=True)
    return process, Output(process.stdout)


def one_round(program, plain, pages, seconds):
    """The two pages' samples over the slots in which both were measuring."""
    roots = [tempfile.mkdtemp(prefix="murel-bench-") for _ in range(2)]
    running = []
    try:
        deadline = time.monotonic() + seconds + LEAD_SECONDS + 120
        running.append(start([program, probe(PROGRAM_READY, 0, seconds + LEAD_SECONDS)], roots[0]))
        # The plain window's start-up would weigh on the program's start-up calls: it starts after them.
        wait_for(running[0][1], "ready", deadline)
        running.append(start([plain, pages, probe(PLAIN_READY, 1, seconds)], roots[1]))
        reports = [wait_for(output, "probe", deadline) for _, output in running]
    finally:
        for process, _ in running:
            kill_tree(process)
        wait_for_name_released()
        for root in roots:
            shutil.rmtree(root, ignore_errors=True)
    first_slot = max(r["ready"] for r in reports) // SLOT_MS + 1
    last_slot = reports[1]["ready"] // SLOT_MS + seconds * 1000 // SLOT_MS
    kept = [[value for slot, value in r["samples"] if first_slot <= slot <= last_slot] for r in reports]
    if not all(kept):
        seen = [(r["ready"], [slot for slot, _ in r["samples"][:1] + r["samples"][-1:]]) for r in reports]
        raise RuntimeError(f"the two pages were never measuring at the same time: slots {first_slot} to "
                           f"{last_slot}; (ready, first and last slot) of each: {seen}")
    return kept


def quantile(samples, q):
    ordered = sorted(samples)
    return ordered[min(len(ordered) - 1, int(q * len(ordered)))]


def main():
    program, plain, pages = sys.argv[1:4]
    rounds = int(sys.argv[4]) if len(sys.argv) > 4 else 7
    seconds = int(sys.argv[5]) if len(sys.argv) > 5 else 20
    samples = {"program": [], "plain": []}
    round_ratios = []
    with bench_session():
        for _ in range(rounds):
            kept = one_round(program, plain, pages, seconds)
            samples["program"].extend(kept[0])
            samples["plain"].extend(kept[1])
            round_ratios.append(statistics.median(kept[0]) / statistics.median(kept[1]))
    results = {}
    for name, got in samples.items():
        results[name] = (statistics.median(got), quantile(got, 0.99))
        print(f"{name:8s} IPC round trip: median {results[name][0]:.3f} ms, 99th percentile "
              f"{results[name][1]:.3f} ms ({len(got)} slots of {SLOT_MS} ms over {rounds} rounds)")
    (m1, p1), (m2, p2) = results["program"], results["plain"]
    print(f"ratio program / plain: median {m1 / m2:.2f}, 99th percentile {p1 / p2:.2f}")
    print_spread("per-round ratio of the medians", round_ratios)


main()
