"""A page of another origin in a second window can invoke none of the system's commands nor the shell's
plug-in commands: each invocation is refused with the shell's own "Command <name> not allowed by ACL",
and the process keeps running, also after a request whose body is a Blob."""
import json
import sys

import e2e


def case(session):
    server = e2e.serve_remote_pages()
    url = f"http://127.0.0.1:{server.server_address[1]}/index.html"
    program = session.start([sys.argv[1], "", url])
    probe = json.loads(program.find(r'^PAGE workspace (.*"event":"probe".*)$').group(1))
    e2e.check(len(probe["answers"]) == 9, probe)
    e2e.check(probe["blob"] != 200, probe)
    for command, answer in probe["answers"].items():
        e2e.check(answer == {"status": answer["status"], "body": f"Command {command} not allowed by ACL"}
                  and answer["status"] != 200, f"{command}: {answer}")
    e2e.check(not any(line.startswith("ANSWER workspace") and " 200 " in line for line in program.lines),
              "an invocation of the other origin was answered")
    e2e.check(program.running(), "the process ended")
    server.shutdown()


e2e.main(case)
