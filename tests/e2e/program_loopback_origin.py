"""A page that any program on the loopback interface serves under the shell's host name
(http://shell.localhost:<port>/, which the engine resolves to 127.0.0.1) is not the shell's local page:
every command it invokes is refused by the shell as for any other origin. The control window stays on the
shell's own pages: a navigation to such a page is cancelled, and an https link goes to the system
browser instead."""
import json
import sys

import e2e


# Run in the control window once its page has loaded (a script run so counts as the user's own act).
PROBE = """
const link = document.createElement('a');
link.href = 'https://example.invalid/from-the-control-page';
document.body.append(link);
link.click();
location.href = 'http://shell.localhost:PORT/index.html';
setTimeout(() => __observe('probe', {stayed: location.href}), 1000);
"""


def case(session):
    opened = session.install_browser()
    server = e2e.serve_remote_pages()
    port = server.server_address[1]
    url = f"http://shell.localhost:{port}/index.html"
    program = session.start([sys.argv[1], PROBE.replace("PORT", str(port)), url])

    # The loopback page, shown in a window of its own, reached the shell and was refused everything.
    probe = json.loads(program.find(r'^PAGE workspace (.*"event":"probe".*)$').group(1))
    e2e.check(probe["url"] == url, probe)
    e2e.check(len(probe["answers"]) == 9, probe)
    for command, answer in probe["answers"].items():
        e2e.check(answer == {"status": 400, "body": f"Command {command} not allowed by ACL"}, f"{command}: {answer}")
    e2e.check(not any(line.startswith("ANSWER workspace") and " 200 " in line for line in program.lines),
              "an invocation of the loopback page was answered")

    # The control window did not leave its page; the link went to the browser.
    stayed = json.loads(program.find(r'^PAGE control (.*"event":"probe".*)$').group(1))
    e2e.check(stayed["stayed"] == "shell://localhost/index.html", stayed)
    e2e.check(not any(line.startswith("PAGE control") and '"url":"http' in line for line in program.lines),
              "the control window showed another page")
    e2e.check(e2e.wait_for_file_line(opened) == "https://example.invalid/from-the-control-page", "browser")
    e2e.check(program.running(), "the process ended")
    server.shutdown()


e2e.main(case)
