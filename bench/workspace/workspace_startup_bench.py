"""Start-up and memory with the workspace window open: the observed program with a stored session,
from exec until its workspace window has loaded the fake web application's "/app", against a plain
GTK + WebKitGTK program with two windows, the control page and "/app", each view with a web process of
its own, the second one doing what the workspace does (website data in memory, the page script, the
session cookie, the first window hidden once "/app" is asked for): the engine's floor for the same
two pages. Medians over alternating rounds, each in a fresh
HOME, with their ratios. The memory is the PSS of the whole process tree 3 s after "/app" has loaded:
at the load itself the two stand at different points of their lives (the program has checked the
session and loaded the blank page first, so its control page has settled further), and measured
there the ratio came out near 1.14 where settled it is near 1.0.

    workspace_startup_bench.py <observed program> <plain window> <page folder> <page script> [rounds]

Needs a display and a session bus (the build target gives both), MUREL_TEST_CERTS_DIR, and tests/e2e
and bench/startup on the module path.
"""
import os
import sys

import e2e
import keyring
import startup_bench
import webapp

SETTLE = 3.0  # seconds


def app_loaded(line):
    return line.startswith("PAGE workspace") and startup_bench.LOAD in line and '/app"' in line


def main():
    program, plain, pages, script = sys.argv[1:5]
    rounds = int(sys.argv[5]) if len(sys.argv) > 5 else 7
    session = e2e.Session()
    try:
        keyring.start(session.env)
        with webapp.FakeWebApp(session.env) as web:
            # The secret service answers on the session bus, whatever HOME the program has.
            token = web.issue_token()
            keyring.store(session.env, web.origin, token)
            certificate = os.path.join(webapp.certs_dir(session.env), "server.pem")
            plain_argv = [plain, pages, "", web.url("/app"), certificate, script]
            startup_bench.compare(lambda: startup_bench.one_run([program], app_loaded, settle=SETTLE),
                                  lambda: startup_bench.one_run(plain_argv, app_loaded, stdin_text=token + "\n",
                                                                settle=SETTLE),
                                  rounds, "start-up to /app loaded")
    finally:
        session.close()
    print("(memory: the settled process trees; aim: at most 1.0)")


main()
