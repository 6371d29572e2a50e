"""Restarts into the new version, again and again, with the workspace window open and the machine
under load. The program runs from a copy in a temporary folder with a stored session; its control page
downloads the newer signed release that the fake web application serves and installs it (clicked again
whenever the workspace page answers that it is busy), and the program restarts into that version; the
restarted program, once its session is open again and its update check is done, restarts itself
through the process plug-in (with the workspace window open), RESTARTS times in all. Each start must reach its control page showing
the new version and open the workspace again; and a restart leaves nothing of the program it
replaced: none of the engine's processes of the start before (neither running beside the new start
nor left as zombies), and no more open files without close-on-exec than a restarted start had
before.

    program_restart_repeatedly.py <observed program> <build folder> <release tool> <secret key>
"""
import os
import re
import shutil
import subprocess
import sys

import e2e
import keyring
import update_release
import webapp

RESTARTS = 4
LOAD_PROCESSES = 2  # busy processes beside the program for the whole case
LATEST = "Você está usando a versão mais recente."
OPEN = "A Murel está aberta."

PROBE = """
(() => {
  const install = document.getElementById('install');
  if (typeof __restarts === 'undefined') {
    setInterval(() => { if (!install.hidden && !install.disabled) install.click(); }, 50);
  } else if (__restarts < RESTARTS) {
    const timer = setInterval(() => {
      if (!document.body.innerText.includes(LATEST)) return;
      clearInterval(timer);
      // A moment later, so that the case has looked at this start before it goes.
      setTimeout(() => fetch('ipc://localhost/' + encodeURIComponent('plugin:process|restart'),
                             {method: 'POST'}), 1500);
    }, 50);
  }
})();
""".replace("RESTARTS", str(RESTARTS)).replace("LATEST", repr(LATEST))


def children(pid):
    """{pid: "<state> <command name>"} of the process's children."""
    found = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                head, tail = f.read().rsplit(")", 1)
        except OSError:
            continue
        fields = tail.split()
        if int(fields[1]) == pid:
            found[int(entry)] = fields[0] + " " + head.split("(", 1)[1]
    return found


def inherited_files(pid):
    """The open files of the process that a program it starts in its place would be handed."""
    kept = []
    for fd in os.listdir(f"/proc/{pid}/fd"):
        try:
            with open(f"/proc/{pid}/fdinfo/{fd}") as f:
                flags = int(re.search(r"^flags:\s*(\d+)", f.read(), re.M).group(1), 8)
            if not flags & os.O_CLOEXEC:
                kept.append(os.readlink(f"/proc/{pid}/fd/{fd}"))
        except (OSError, AttributeError):
            continue
    return sorted(kept)


def case(session):
    program_src, build_dir, tool, key = sys.argv[1:5]
    env = session.env
    folder = os.path.join(session.root, "installed")
    os.makedirs(folder)
    program_path = os.path.join(folder, "murel-desktop")
    shutil.copy2(program_src, program_path)
    releases = os.path.join(session.root, "releases")
    release = update_release.make(tool, build_dir, key, releases)
    # The update client trusts the system's certificate store: here, the test CA.
    env["SSL_CERT_FILE"] = os.path.join(webapp.certs_dir(env), "ca.pem")
    env["SSL_CERT_DIR"] = "/nonexistent"
    keyring.start(env)
    load = [subprocess.Popen([sys.executable, "-c", "while True: pass"]) for _ in range(LOAD_PROCESSES)]
    try:
        with webapp.FakeWebApp(env, releases_dir=releases) as web:
            keyring.store(env, web.origin, web.issue_token())
            program = session.start([program_path, PROBE])
            program.expect(r"^ANSWER control prepare_restart 200 null$", timeout=90)
            before, files = children(program.pid), None
            for count in range(1, RESTARTS + 1):
                program.expect(rf"^RESTARTED {count}$", timeout=60)
                # The new start settles what it was handed before it makes its first window.
                program.expect(r'^PAGE control .*"event":"load"')
                left = {pid: state for pid, state in children(program.pid).items() if pid in before}
                e2e.check(not left, f"restart {count}: processes of the start before are still there: {left}")
                text = program.expect(r'^PAGE control .*"text":".*' + re.escape(LATEST) + '.*$', timeout=60).group(0)
                e2e.check("Murel " + update_release.VERSION in text and OPEN in text, text)
                now = inherited_files(program.pid)
                e2e.check(files is None or now == files, f"restart {count} hands on {now}, the one before {files}")
                files = now
                before = children(program.pid)
            program.find(r"^LOAD workspace finished " + re.escape(web.url("/app")) + "$")
            zombies = {pid: state for pid, state in children(program.pid).items() if state.startswith("Z")}
            e2e.check(not zombies, f"zombie children: {zombies}")
            e2e.check(update_release.digest(program_path) == update_release.digest(release),
                      "the installed program is not the release")
            e2e.check(program.running(), "the program ended")
    finally:
        for process in load:
            process.kill()
            process.wait()


e2e.main(case)
