"""Start-up when another process holds the program's name on the session bus, on the real program: a
process that owns the name and answers nothing, and one that answers the action listing as a running
application would but takes no activation, each make the start end at once with status 101 and one line
on standard error, with no window. Without a session bus at all the start ends the same way."""
import os
import subprocess
import sys

import e2e

NAME = "org.murel.desktop"
FATAL = 101


def owner(tool, mode, env):
    process = subprocess.Popen([tool, NAME, mode], env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               text=True)
    e2e.check(process.stdout.readline().strip() == "OWNED", f"the {mode} owner did not get the name")
    return process


def failed_start(session, program_path, wanted, env=None):
    """Starts the program; checks that it ends with the fatal status, no window and one line."""
    if env is not None:
        session.env = env
    program = session.start([program_path])
    status = program.wait()
    program.stop()
    with open(program.stderr_path, encoding="utf-8") as f:
        lines = [line for line in f.read().splitlines() if line]
    e2e.check(status == FATAL, f"status {status}, not {FATAL}; stderr: {lines}")
    # The program's own report is its last line; lines of the libraries' own may come before it.
    e2e.check(lines[-1:] == [wanted] and lines.count(wanted) == 1, f"standard error: {lines}")
    e2e.check(not any("Failed to register" in line for line in lines), f"standard error: {lines}")
    e2e.check(not e2e.search_windows("--pid", str(program.pid), "--name", ".*", visible=False),
              "a window was made")


def case(session):
    program_path, tool = sys.argv[1], sys.argv[2]
    rows = [
        ("plain", f"Não foi possível obter o nome {NAME} no barramento da sessão."),
        ("actions", f"O processo que tem o nome {NAME} no barramento da sessão não atendeu à abertura do "
                    "aplicativo."),
    ]
    for mode, wanted in rows:
        holder = owner(tool, mode, session.env)
        try:
            failed_start(session, program_path, wanted)
        finally:
            holder.stdin.close()
            holder.wait(timeout=e2e.WAIT)

    no_bus = dict(session.env, DBUS_SESSION_BUS_ADDRESS="unix:path=" + os.path.join(session.root, "no-bus"))
    failed_start(session, program_path, "Não foi possível conectar ao barramento da sessão.", no_bus)


if __name__ == "__main__":
    e2e.main(case)
