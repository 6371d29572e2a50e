"""A window's added scripts run once in its main document before the page's first script, and not in
the documents of its frames."""
import json
import sys

import e2e


def case(session):
    harness = session.start(sys.argv[1:3] + ["scripts.html"])
    main = json.loads(harness.find(r'^REPORT main (.*"main-first-script".*)$').group(1))
    frame = json.loads(harness.find(r'^REPORT main (.*"frame-first-script".*)$').group(1))
    e2e.check(main["value"] == 1, main)
    e2e.check(frame["value"] is None, frame)


e2e.main(case)
