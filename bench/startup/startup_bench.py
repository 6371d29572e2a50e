"""Start-up of the program against a plain GTK + WebKitGTK window showing the same control page: the
time from exec to the page's load event and the memory (PSS) of the whole process tree at that moment,
as medians over several alternating rounds, each in a fresh HOME, printed with their ratios.

    startup_bench.py <program> <plain window> <page folder> [rounds]
"""
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

LOAD = '"event":"load"'


def descendants(pid):
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            children.setdefault(int(fields[1]), []).append(int(entry))
        except OSError:
            continue
    tree, todo = [], [pid]
    while todo:
        p = todo.pop()
        tree.append(p)
        todo.extend(children.get(p, []))
    return tree


def pss_kib(pid):
    total = 0
    for p in descendants(pid):
        try:
            with open(f"/proc/{p}/smaps_rollup") as f:
                for line in f:
                    if line.startswith("Pss:"):
                        total += int(line.split()[1])
        except OSError:
            continue
    return total


APP_ID = "org.murel.desktop"


def wait_for_name_released(limit=5.0):
    """The program owns its identifier on the session bus, one process at a time: the next round starts
    only once the bus has seen the killed one go, or it would hand over to it and end at once."""
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        out = subprocess.run(["gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
                              "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.NameHasOwner", APP_ID],
                             capture_output=True, text=True).stdout
        if "false" in out or not out:
            return
        time.sleep(0.02)


def one_run(argv, ready=lambda line: line.startswith("PAGE control") and LOAD in line, stdin_text=None,
            settle=0.0):
    """(seconds from exec to the first output line for which `ready` holds, PSS in KiB `settle` seconds
    after that), in a fresh HOME; `stdin_text` is written to the program's standard input."""
    root = tempfile.mkdtemp(prefix="murel-bench-")
    env = dict(os.environ)
    for name in ["HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"]:
        env[name] = os.path.join(root, name.lower())
        os.makedirs(env[name])
    start = time.monotonic()
    process = subprocess.Popen(argv, env=env, stdin=subprocess.PIPE if stdin_text else subprocess.DEVNULL,
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                               start_new_session=True)
    try:
        if stdin_text:
            process.stdin.write(stdin_text)
            process.stdin.close()
        for line in process.stdout:
            if ready(line.rstrip("\n")):
                elapsed = time.monotonic() - start
                time.sleep(settle)
                return elapsed, pss_kib(process.pid)
        raise RuntimeError(f"{argv[0]} ended before its page loaded")
    finally:
        os.killpg(process.pid, signal.SIGKILL)
        process.wait()
        wait_for_name_released()
        shutil.rmtree(root, ignore_errors=True)


def compare(program_run, plain_run, rounds, what="start-up to page load"):
    """Runs both alternately, `rounds` times after one warm-up of each, and prints medians and ratios."""
    program_run()
    plain_run()  # warm the file cache for both
    results = {"program": [], "plain": []}
    for _ in range(rounds):
        results["program"].append(program_run())
        results["plain"].append(plain_run())
    medians = {}
    for name, runs in results.items():
        t = statistics.median(r[0] for r in runs)
        m = statistics.median(r[1] for r in runs)
        medians[name] = (t, m)
        print(f"{name:8s} {what} {t * 1000:7.0f} ms   PSS of the process tree {m / 1024:7.1f} MiB")
    print(f"ratio program / plain: time {medians['program'][0] / medians['plain'][0]:.2f}, "
          f"memory {medians['program'][1] / medians['plain'][1]:.2f}  ({rounds} rounds, medians)")


def main():
    program, plain, pages = sys.argv[1:4]
    rounds = int(sys.argv[4]) if len(sys.argv) > 4 else 7
    compare(lambda: one_run([program]), lambda: one_run([plain, pages]), rounds)


if __name__ == "__main__":
    main()
