"""Start-up with a stored session: the program (its observed build) from exec until the workspace window
has loaded "/app" of the fake web application, against a plain GTK + WebKitGTK window that sets the same
session cookie and loads the same page. Medians over alternating rounds, each in a fresh HOME, printed
with their ratios. Runs inside a D-Bus session of its own, where it starts a gnome-keyring and stores one
session that the fake web application accepts.

    restore_bench.py <program> <plain window> <e2e folder> [rounds]   (MUREL_TEST_CERTS_DIR set)
"""
import os
import re
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "startup"))
from startup_bench import compare, one_run  # noqa: E402


def main():
    program, plain, e2e_dir = sys.argv[1:4]
    rounds = int(sys.argv[4]) if len(sys.argv) > 4 else 7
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
            compare(lambda: one_run([program], ready=workspace_loaded),
                    lambda: one_run([plain, app, server_pem], ready=plain_loaded, stdin_text=token + "\n"),
                    rounds, what="start-up to the workspace loaded")
            checks = sum(1 for r in web.requests() if r["path"] == "/api/session")
            if checks != rounds + 1:
                raise RuntimeError(f"{checks} session checks for {rounds + 1} starts of the program")
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
