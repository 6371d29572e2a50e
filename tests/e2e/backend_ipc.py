"""Page invocations reach the shell with the caller's label, page address, Origin header and the
percent-decoded command; answers resolve or reject the page's promise by status, may come from another
thread, and carry the CORS header; only POST invokes. The loop ends with the code it is asked to quit
with."""
import json
import sys

import e2e


def reports(harness, label):
    """The steps reported by the page in window `label` so far, as step -> value."""
    found = {}
    for line in harness.lines:
        parts = line.split(" ", 2)
        if parts[0] == "REPORT" and parts[1] == label:
            body = json.loads(parts[2])
            found[body["step"]] = body["value"]
    return found


def case(session):
    harness = session.start(sys.argv[1:3] + ["ipc.html"])
    harness.expect(r'^REPORT second .*"second-echo"')
    main = reports(harness, "main")

    echo = main["echo"]
    e2e.check(echo["label"] == "main", echo)
    e2e.check(echo["page_url"] == "shell://localhost/ipc.html", echo)
    e2e.check(echo["origin"] == "shell://localhost", echo)
    e2e.check(echo["command"] == "plugin:event|listen", echo)
    e2e.check(json.loads(echo["body"]) == {"event": "x"}, echo)

    e2e.check(main["reject"] == "refused", main["reject"])
    e2e.check(main["later"] == {"later": True}, main["later"])
    e2e.check(main["get"] == 405, main["get"])  # readable at all only with the CORS header
    e2e.check(main["unknown"] == "Command nothing-here not found", main["unknown"])

    second = reports(harness, "second")["second-echo"]
    e2e.check(second["label"] == "second", second)
    e2e.check(second["page_url"] == "shell://localhost/second.html", second)

    e2e.check(harness.wait() == 3, "exit status")


e2e.main(case)
