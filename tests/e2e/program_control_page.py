"""The control page asks the shell for the application's information and shows "Murel" and its version; the
process plug-in's exit, invoked from the control page, is refused and the process keeps running."""
import json
import re
import sys

import e2e

EXIT_PROBE = """
fetch('ipc://localhost/' + encodeURIComponent('plugin:process|exit'), {
  method: 'POST', headers: {'Shell-Arguments': encodeURIComponent(JSON.stringify({code: 7}))},
}).then(async (r) => __observe('probe', {status: r.status, body: await r.json()}));
"""


def case(session):
    program = session.start([sys.argv[1], EXIT_PROBE])
    program.find(r"^ANSWER control app_info 200 ")
    program.find(r'^PAGE control .*"text":"[^"]*Murel ' + re.escape(e2e.app_version()))

    probe = json.loads(program.find(r'^PAGE control (.*"event":"probe".*)$').group(1))
    e2e.check(probe["status"] != 200, probe)
    e2e.check(probe["body"] == "Command plugin:process|exit not allowed by ACL", probe)

    # Still running: the window is there and a close still ends the process normally.
    window = e2e.find_window(program.pid, "Murel")
    e2e.check(program.running(), "the exit went through")
    e2e.wm_delete(window)
    e2e.check(program.wait() == 0, "exit status")


e2e.main(case)
