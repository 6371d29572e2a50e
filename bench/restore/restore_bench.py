"""Start-up with a stored session: the program (its observed build) from exec until the workspace window
has loaded "/app" of the fake web application, against a plain GTK + WebKitGTK window that does what the
workspace view does (website data in memory, the page script, the same session cookie) and loads the
same page. The two run alternately, each start in a fresh HOME; printed are the medians of both and the
minimum, median and maximum of the per-round ratio. Runs inside a D-Bus session of its own, where it
starts a gnome-keyring and stores one session that the fake web application accepts.

Compared are the time and the processor time of the process tree at that moment: on a machine with few
cores, work that runs beside the page's path still delays it. Memory is not compared: the program's
process tree then also holds the control window, which the floor has not, so a memory line here would
compare unlike with unlike (bench_workspace_startup compares the memory with the workspace open against
two plain windows).

A last line shows the least time that the program's order of work allows, against the same plain runs:
the workspace may not load "/app" before the control page has asked for `restore_session`, so that
moment plus the engine's own load of "/app" (from its navigation to its end) is a lower bound that no
saving between the two can go under.

    restore_bench.py <program> <plain window> <e2e folder> <page script> [rounds]
                     (MUREL_TEST_CERTS_DIR set)
"""
import os
import re
import shutil
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "startup"))
from startup_bench import one_run  # noqa: E402


def spread(values):
    return f"{min(values):.2f} / {statistics.median(values):.2f} / {max(values):.2f}"


def main():
    program, plain, e2e_dir, script = sys.argv[1:5]
    rounds = int(sys.argv[5]) if len(sys.argv) > 5 else 7
    sys.path.insert(0, e2e_dir)
    import keyring
    import webapp

    root = tempfile.mkdtemp(prefix="murel-bench-keyring-")
    env = dict(os.environ)
    for name in ["HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"]:
        env[name] = os.path.join(root, name.lower())
        os.makedirs(env[name], mode=0o700)
    try:
        keyring.start(env)
        with webapp.FakeWebApp(env) as web:
            token = web.issue_token()
            keyring.store(env, web.origin, token)
            app = web.url("/app")
            workspace_loaded = re.compile(r"^LOAD workspace finished " + re.escape(app) + "$").match
            plain_loaded = re.compile(r"^LOAD finished " + re.escape(app) + "$").match
            server_pem = os.path.join(env["MUREL_TEST_CERTS_DIR"], "server.pem")

            asked = re.compile(r"^IPC control restore_session$").match
            navigated = re.compile(r"^NAVIGATION workspace \d+ " + re.escape(app) + "$").match
            bounds = []

            def program_run():
                seen = {}

                def mark(seconds, line):
                    for name, matches in (("asked", asked), ("navigated", navigated)):
                        if name not in seen and matches(line):
                            seen[name] = seconds

                elapsed, _, cpu = one_run([program], ready=workspace_loaded, on_line=mark)
                if len(seen) != 2:
                    missing = sorted({"asked", "navigated"} - set(seen))
                    raise RuntimeError(f"the program's output lacked the lines of {missing}")
                bounds.append(seen["asked"] + elapsed - seen["navigated"])
                return elapsed, cpu

            def plain_run():
                elapsed, _, cpu = one_run([plain, app, server_pem, script], ready=plain_loaded,
                                          stdin_text=token + "\n")
                return elapsed, cpu

            program_run()
            plain_run()  # warm the file cache for both
            times = {"program": [], "plain": []}
            for number in range(rounds):
                # Alternate which one goes first, so that neither always follows the other.
                for name, run in ([("program", program_run), ("plain", plain_run)][::1 if number % 2 == 0 else -1]):
                    times[name].append(run())
            for name, runs in times.items():
                values = [elapsed for elapsed, _ in runs]
                cpu = statistics.median(cpu for _, cpu in runs)
                print(f"{name:8s} start-up to the workspace loaded {statistics.median(values) * 1000:7.0f} ms "
                      f"(median; {min(values) * 1000:.0f}-{max(values) * 1000:.0f} ms; processor {cpu * 1000:.0f} ms)")
            pairs = list(zip(times["program"], times["plain"]))
            print(f"ratio program / plain over {rounds} rounds (min / median / max):")
            print(f"  time     : {spread([p[0] / q[0] for p, q in pairs])}")
            print(f"  processor: {spread([p[1] / q[1] for p, q in pairs])}")
            # The warming run's bound comes first; each round's goes with that round's plain start.
            plain_times = [elapsed for elapsed, _ in times["plain"]]
            print("lower bound (the page asks for restore_session, then the engine loads /app) / plain:")
            print(f"  time     : {spread([f / q for f, q in zip(bounds[1:], plain_times)])}")
            checks = sum(1 for r in web.requests() if r["path"] == "/api/session")
            if checks != rounds + 1:
                raise RuntimeError(f"{checks} session checks for {rounds + 1} starts of the program")
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
