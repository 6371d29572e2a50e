"""Start-up of the program against a plain GTK + WebKitGTK window showing the same control page: the
time from exec to the page's load event and the memory of the whole process tree at that moment, in
alternating rounds, each start in a fresh HOME, printed as medians with the spread of the per-round
ratios.

Also the runner that the other whole-process benchmarks (restore, workspace, restart, IPC) import:
- one_run starts a program and times it to a line of its output, within a time limit;
- memory is the number of distinct physical pages of the process tree (each page counted once, however
  many processes map it; from /proc/<pid>/pagemap, which gives frame numbers to root only), which does
  not move with other processes on the machine as PSS does;
- compare alternates two kinds of run and prints the min / median / max of their ratio over the rounds;
- bench_session gives the benchmark the secret service of its own session: a keyring daemon started
  here, unlocked, and ended with the session, so that no daemon is started on demand during a timed
  run and none is left over.
The build runs every whole-process benchmark with a display and a session bus of its own and, where
the namespace runner works (tests/e2e/tools/own_network.sh), in network and process namespaces of its
own.

    startup_bench.py <program> <plain window> <page folder> [rounds]   (MUREL_TEST_CERTS_DIR set)
"""
import array
import contextlib
import os
import queue
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

LOAD = '"event":"load"'
RUN_TIMEOUT = 120.0  # seconds for one start to reach its line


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


PAGE_SIZE = os.sysconf("SC_PAGE_SIZE")
PRESENT, SWAPPED = 1 << 63, 1 << 62
FRAME_MASK = (1 << 55) - 1


def resident_ranges(pid):
    """The address ranges of the process's mappings that have any page in memory."""
    ranges, current = [], None
    with open(f"/proc/{pid}/smaps") as f:
        for line in f:
            head = line.split(None, 1)[0]
            if "-" in head and not head.endswith(":"):
                start, end = (int(x, 16) for x in head.split("-"))
                current = (start, end)
            elif head == "Rss:" and current and int(line.split()[1]) > 0:
                ranges.append(current)
    return ranges


def tree_memory_kib(pid):
    """The memory of the process tree: its distinct physical pages (a page in swap counts once too)."""
    pages = set()
    for p in descendants(pid):
        try:
            ranges = resident_ranges(p)
            pagemap = open(f"/proc/{p}/pagemap", "rb")
        except OSError:
            continue  # ended meanwhile
        with pagemap:
            for start, end in ranges:
                entries = array.array("Q")
                try:
                    pagemap.seek(start // PAGE_SIZE * 8)
                    entries.frombytes(pagemap.read((end - start) // PAGE_SIZE * 8))
                except (OSError, ValueError):
                    continue
                for entry in entries:
                    if entry & PRESENT:
                        pages.add(entry & FRAME_MASK)
                    elif entry & SWAPPED:
                        pages.add(-1 - (entry & FRAME_MASK))
    if pages == {0}:
        raise RuntimeError("the page frames are hidden: distinct pages can only be counted as root")
    return len(pages) * PAGE_SIZE // 1024


TICKS = os.sysconf("SC_CLK_TCK")


def tree_cpu_seconds(pid):
    """The processor time the process tree has used so far (its ended children's included): unlike
    the time on the clock, it hardly moves with what else the machine runs."""
    total = 0
    for p in descendants(pid):
        try:
            with open(f"/proc/{p}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        total += sum(int(x) for x in fields[11:15])  # utime, stime, cutime, cstime
    return total / TICKS


APP_ID = "org.murel.desktop"


def name_has_owner(name):
    out = subprocess.run(["gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
                          "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.NameHasOwner", name],
                         capture_output=True, text=True).stdout
    return "true" in out


def wait_for_name_released(limit=5.0):
    """The program owns its identifier on the session bus, one process at a time: the next round starts
    only once the bus has seen the killed one go, or it would hand over to it and end at once."""
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline and name_has_owner(APP_ID):
        time.sleep(0.02)


def kill_tree(process):
    """Ends the process and everything it started (also what left its process group)."""
    tree = descendants(process.pid)
    with contextlib.suppress(OSError):
        os.killpg(process.pid, signal.SIGKILL)
    for p in tree:
        with contextlib.suppress(OSError):
            os.kill(p, signal.SIGKILL)
    process.wait()


def fresh_env(root, base=None):
    """`base` (the environment by default) with HOME and the XDG folders in `root`, made empty."""
    env = dict(os.environ if base is None else base)
    for name in ["HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"]:
        env[name] = os.path.join(root, name.lower())
        os.makedirs(env[name], exist_ok=True)
    return env


class Output:
    """The lines a process writes to its standard output, read on a thread of their own, so that a
    reader can wait for one with a time limit."""

    def __init__(self, stream):
        self._lines = queue.Queue()
        threading.Thread(target=self._read, args=(stream,), daemon=True).start()

    def _read(self, stream):
        for line in stream:
            self._lines.put(line.rstrip("\n"))
        self._lines.put(None)

    def next_line(self, deadline):
        """The next line; None at the end of the output; TimeoutError once the deadline has passed."""
        try:
            return self._lines.get(timeout=max(deadline - time.monotonic(), 0))
        except queue.Empty:
            raise TimeoutError from None


def one_run(argv, ready=lambda line: line.startswith("PAGE control") and LOAD in line, stdin_text=None,
            settle=0.0, timeout=RUN_TIMEOUT, on_line=None):
    """(seconds from exec to the first output line for which `ready` holds, the tree's memory in KiB
    `settle` seconds after that, the tree's processor seconds at the line), in a fresh HOME;
    `stdin_text` is written to the program's standard input; `on_line(seconds, line)` hears every line
    up to that one. Fails when the line has not come within `timeout` seconds."""
    root = tempfile.mkdtemp(prefix="murel-bench-")
    env = fresh_env(root)
    start = time.monotonic()
    process = subprocess.Popen(argv, env=env, stdin=subprocess.PIPE if stdin_text else subprocess.DEVNULL,
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                               start_new_session=True)
    try:
        if stdin_text:
            process.stdin.write(stdin_text)
            process.stdin.close()
        output = Output(process.stdout)
        deadline = start + timeout
        while True:
            try:
                line = output.next_line(deadline)
            except TimeoutError:
                raise RuntimeError(f"{argv[0]} did not get there within {timeout:.0f} s") from None
            if line is None:
                raise RuntimeError(f"{argv[0]} ended before it got there")
            if on_line:
                on_line(time.monotonic() - start, line)
            if ready(line):
                elapsed = time.monotonic() - start
                cpu = tree_cpu_seconds(process.pid)
                time.sleep(settle)
                return elapsed, tree_memory_kib(process.pid), cpu
    finally:
        kill_tree(process)
        wait_for_name_released()
        shutil.rmtree(root, ignore_errors=True)


def spread(values):
    return min(values), statistics.median(values), max(values)


def print_spread(label, values, digits=2):
    low, middle, high = spread(values)
    print(f"{label}: {low:.{digits}f} / {middle:.{digits}f} / {high:.{digits}f}  (min / median / max)")


def compare(program_run, plain_run, rounds, what="start-up to page load"):
    """Runs both in alternating rounds after one warm-up of each (the first of a round alternates too,
    so that a drift of the machine weighs on both alike) and prints each one's medians and the spread
    of the per-round ratios of time and memory."""
    program_run()
    plain_run()  # warm the file cache for both
    results = {"program": [], "plain": []}
    for index in range(rounds):
        order = ["program", "plain"] if index % 2 == 0 else ["plain", "program"]
        for name in order:
            results[name].append((program_run if name == "program" else plain_run)())
    for name, runs in results.items():
        t = statistics.median(r[0] for r in runs)
        m = statistics.median(r[1] for r in runs)
        c = statistics.median(r[2] for r in runs)
        print(f"{name:8s} {what} {t * 1000:7.0f} ms (processor {c * 1000:5.0f} ms)   "
              f"memory of the process tree {m / 1024:7.1f} MiB")
    pairs = list(zip(results["program"], results["plain"]))
    print(f"ratio program / plain over {rounds} rounds:")
    print_spread("  time     ", [p[0] / q[0] for p, q in pairs])
    print_spread("  processor", [p[2] / q[2] for p, q in pairs])
    print_spread("  memory   ", [p[1] / q[1] for p, q in pairs], digits=3)
    return results


SECRET_SERVICE = "org.freedesktop.secrets"


@contextlib.contextmanager
def bench_session(limit=10.0):
    """The secret service of this session for the benchmark's life: a gnome-keyring-daemon of its own
    with an unlocked login collection, in a HOME of its own. Yields that environment (the secrets a
    benchmark stores there are found through the bus). Ends the daemon afterwards and checks that no
    secret service is left on the bus."""
    if name_has_owner(SECRET_SERVICE):
        raise RuntimeError("a secret service already runs in this session: the benchmark needs its own")
    root = tempfile.mkdtemp(prefix="murel-bench-keyring-")
    env = fresh_env(root)
    env["XDG_RUNTIME_DIR"] = os.path.join(root, "runtime")
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
    daemon = subprocess.Popen(["gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"],
                              env=env, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, text=True)
    try:
        daemon.stdin.write("bench-keyring-password")  # a non-empty password makes the login collection
        daemon.stdin.close()
        deadline = time.monotonic() + limit
        while not name_has_owner(SECRET_SERVICE):
            if daemon.poll() is not None or time.monotonic() > deadline:
                raise RuntimeError("the keyring daemon did not start")
            time.sleep(0.02)
        yield env
    finally:
        daemon.terminate()
        try:
            daemon.wait(timeout=limit)
        except subprocess.TimeoutExpired:
            daemon.kill()
            daemon.wait()
        shutil.rmtree(root, ignore_errors=True)
    deadline = time.monotonic() + limit
    while name_has_owner(SECRET_SERVICE):
        if time.monotonic() > deadline:
            raise RuntimeError("a secret service was left running after the benchmark")
        time.sleep(0.02)


def main():
    program, plain, pages = sys.argv[1:4]
    rounds = int(sys.argv[4]) if len(sys.argv) > 4 else 7
    # The observed program accepts the fake web application's certificate, which sets up GLib's TLS
    # at start-up: the plain window accepts the same one.
    plain_argv = [plain, pages, "", "", os.path.join(os.environ["MUREL_TEST_CERTS_DIR"], "server.pem")]
    with bench_session():
        compare(lambda: one_run([program]), lambda: one_run(plain_argv), rounds)


if __name__ == "__main__":
    main()
