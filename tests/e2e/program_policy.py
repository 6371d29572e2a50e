"""The program serves its control page with the configured content security policy, the hash of the
served control.js joined to its script-src, and the engine enforces it: the page's own script runs (the
version line is filled in), while a script written into the page is refused."""
import base64
import hashlib
import json
import os
import sys

import e2e

POLICY = ("default-src 'none'; script-src 'self'; style-src 'self'; connect-src ipc: http://ipc.localhost; "
          "img-src 'self'; base-uri 'none'; form-action 'none'; object-src 'none'")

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
    with open(os.path.join(dist, "control.js"), "rb") as served:
        digest = base64.b64encode(hashlib.sha256(served.read()).digest()).decode()
    expected = POLICY.replace("script-src 'self'", f"script-src 'self' 'sha256-{digest}'")

    program = session.start([program_path, PROBE])
    program.find(r'^PAGE control .*"text":"[^"]*Murel 0\.3\.1')  # the page's own script ran
    probe = json.loads(program.find(r'^PAGE control (.*"event":"probe".*)$').group(1))
    e2e.check(probe["directive"].startswith("script-src"), probe)
    e2e.check(probe["policy"] == expected, f"policy as received: {probe['policy']!r}, expected {expected!r}")
    e2e.check(not probe["ran"], "the written script ran")
    e2e.wm_delete(e2e.find_window(program.pid, "Murel"))
    e2e.check(program.wait() == 0, "exit status")


e2e.main(case)
