"""The program serves its control page with its content security policy, the hash of the served
control.js joined to its script-src; the engine receives the policy as served and enforces it: the
page's own script runs (the version line is filled in), while a script written into the page is refused.
The policy's text itself is pinned by the program's unit tests, against its one definition."""
import base64
import hashlib
import json
import os
import re
import sys

import e2e

PROBE = """
document.addEventListener('securitypolicyviolation', (e) => {
  __observe('probe', {directive: e.effectiveDirective, policy: e.originalPolicy, ran: !!window.__inlineRan});
});
const script = document.createElement('script');
script.textContent = 'window.__inlineRan = true;';
document.head.appendChild(script);
"""


def case(session):
    program_path, dist = sys.argv[1], sys.argv[2]
    with open(os.path.join(dist, "control.js"), "rb") as script:
        digest = base64.b64encode(hashlib.sha256(script.read()).digest()).decode()

    program = session.start([program_path, PROBE])
    served = program.find(r"^POLICY /index\.html (.*)$").group(1)
    e2e.check(f"script-src 'self' 'sha256-{digest}'" in served.split("; "), f"policy as served: {served!r}")
    program.find(r'^PAGE control .*"text":"[^"]*Murel ' + re.escape(e2e.app_version()))  # the page's own script ran
    probe = json.loads(program.find(r'^PAGE control (.*"event":"probe".*)$').group(1))
    e2e.check(probe["directive"].startswith("script-src"), probe)
    e2e.check(probe["policy"] == served, f"policy as received: {probe['policy']!r}, as served {served!r}")
    e2e.check(not probe["ran"], "the written script ran")
    e2e.wm_delete(e2e.find_window(program.pid, "Murel"))
    e2e.check(program.wait() == 0, "exit status")


e2e.main(case)
