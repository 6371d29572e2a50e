"""The workspace's web process on the real program against the fake web application, as `ps` sees the
program's children. With a session stored, the workspace page runs in a web process of its own, beside
the control page's, and no third one is left over from the process started ahead of time. With a
stored session that the web application no longer accepts, the process started ahead of time goes once
the page shows the sign-in, and nothing but the session check reached the web application."""
import re
import subprocess
import sys
import time

import e2e
import keyring
import webapp


def web_processes(program):
    """The program's web processes (the engine's WebKitWebProcess children) now."""
    result = subprocess.run(["ps", "--ppid", str(program.pid), "-o", "comm="], capture_output=True, text=True,
                            timeout=e2e.WAIT)
    return sum(1 for name in result.stdout.split() if name.startswith("WebKitWebProces"))


def wait_web_processes(program, count):
    deadline = time.monotonic() + e2e.WAIT
    while web_processes(program) != count:
        e2e.check(time.monotonic() < deadline, f"{web_processes(program)} web processes, not {count}")
        time.sleep(0.1)


def stop(program):
    """Closes the visible window; the control window ends the program."""
    e2e.wm_delete(e2e.find_window(program.pid, "Murel"))


def case(session):
    env = session.env
    keyring.start(env)
    with webapp.FakeWebApp(env) as web:
        keyring.store(env, web.origin, web.issue_token())

        program = session.start([sys.argv[1]])
        program.find(r"^LOAD workspace finished " + re.escape(web.url("/app")) + "$")
        wait_web_processes(program, 2)
        time.sleep(1)  # one left over would still be there
        e2e.check(web_processes(program) == 2, f"{web_processes(program)} web processes beside the workspace's")
        stop(program)  # the workspace: its page lets it go
        program.expect(r"^DESTROYED workspace$")
        stop(program)
        e2e.check(program.wait() == 0, "exit status")

        web.switch(revoke=True)
        before = web.requests()[-1]["number"]
        program = session.start([sys.argv[1]])
        program.expect(r"^PAGE control .*Entre na sua conta pelo navegador para abrir a Murel\.")
        wait_web_processes(program, 1)
        paths = [r["path"] for r in web.requests() if r["number"] > before]
        e2e.check(paths == ["/api/session"], f"requests of the start: {paths}")
        e2e.check(keyring.lookup(env, web.origin) is None, "the keyring entry was kept")
        stop(program)
        e2e.check(program.wait() == 0, "exit status")


if __name__ == "__main__":
    e2e.main(case)
