"""A local page is served with its Content-Security-Policy header (the page's own, policy.html.csp), the
engine receives the policy text as sent, and enforces it: the page's own script runs, its inline script
and outside image do not."""
import json
import os
import sys

import e2e


def case(session):
    with open(os.path.join(sys.argv[2], "policy.html.csp")) as own:
        policy = own.readline().rstrip("\n")
    harness = session.start(sys.argv[1:3] + ["policy.html"])
    harness.expect(r'"step":"loaded"')
    harness.expect(r'"directive":"script-src-elem"')
    harness.expect(r'"directive":"img-src"')
    reports = [json.loads(line.split(" ", 2)[2]) for line in harness.lines if line.startswith("REPORT ")]
    e2e.check(all(r["step"] != "inline-script-ran" for r in reports), "the inline script ran")
    for report in reports:
        if report["step"] == "violation":
            e2e.check(report["value"]["policy"] == policy, f"policy as received: {report['value']['policy']!r}")


e2e.main(case)
