"""Every kind of request body a page can build, sent by the control page to the shell's IPC endpoint,
gets an answer or the engine's own error and never ends the program: the shell reads arguments only from
its arguments header. Arguments beyond the size limit and JSON nested beyond the depth limit are refused
as such, and the control page's commands still work afterwards."""
import json
import sys

import e2e

PROBE = r"""
(async () => {
  const bodies = {
    'string': () => '{"x":1}',
    'Blob': () => new Blob(['{}']),
    'typed Blob': () => new Blob(['{}'], {type: 'application/json'}),
    'File': () => new File(['{}'], 'args.json', {type: 'application/json'}),
    'FormData with a file': () => { const f = new FormData(); f.append('f', new File(['x'], 'x.txt')); return f; },
    'FormData with a Blob': () => { const f = new FormData(); f.append('b', new Blob(['x'])); return f; },
    'FormData with a text': () => { const f = new FormData(); f.append('t', 'x'); return f; },
    'ArrayBuffer': () => new TextEncoder().encode('{}').buffer,
    'typed array': () => new Uint8Array([123, 125]),
    'DataView': () => new DataView(new ArrayBuffer(8)),
    'URLSearchParams': () => new URLSearchParams('a=1'),
    'ReadableStream': () => new Blob(['{}']).stream(),
    'large string': () => 'x'.repeat(64 * 1024 * 1024),
  };
  const answers = {};
  for (const [name, make] of Object.entries(bodies)) {
    try {
      const init = {method: 'POST', body: make()};
      if (name === 'ReadableStream') init.duplex = 'half';
      const response = await fetch('ipc://localhost/app_info', init);
      answers[name] = {status: response.status, body: await response.json()};
    } catch (error) {
      answers[name] = {engine: String(error)};
    }
  }
  const invoke = async (command, argumentsText) => {
    const response = await fetch('ipc://localhost/' + encodeURIComponent(command),
      {method: 'POST', headers: {'Shell-Arguments': encodeURIComponent(argumentsText)}});
    return {status: response.status, body: await response.json()};
  };
  const deep = '['.repeat(80000) + ']'.repeat(80000);
  const limits = {
    deep: await invoke('plugin:event|emit', '{"event":"e","payload":' + deep + '}'),
    large: await invoke('plugin:event|emit', '{"event":"e","payload":"' + 'x'.repeat(2 * 1024 * 1024) + '"}'),
    after: await invoke('app_info', '{}'),
  };
  __observe('probe', {answers, limits});
})();
"""


def case(session):
    program = session.start([sys.argv[1], PROBE])
    probe = json.loads(program.find(r'^PAGE control (.*"event":"probe".*)$', timeout=120).group(1))
    answers = probe["answers"]
    e2e.check(len(answers) == 13, answers)
    for name, answer in answers.items():
        # The body is never read: each request is app_info without arguments, or the engine refused to
        # send it.
        e2e.check(answer.get("status") == 200 and answer["body"]["environment"] == "Murel"
                  or "engine" in answer, f"{name}: {answer}")
    e2e.check(answers["Blob"].get("status") == 200, answers["Blob"])
    limits = probe["limits"]
    e2e.check(limits["deep"] == {"status": 400, "body": "Command plugin:event|emit has invalid arguments"}, limits)
    e2e.check(limits["large"] == {"status": 400,
                                  "body": "Command plugin:event|emit has arguments beyond the size limit"}, limits)
    e2e.check(limits["after"]["status"] == 200, limits)
    e2e.check(program.running(), "the process ended")
    window = e2e.find_window(program.pid, "Murel")
    e2e.wm_delete(window)
    e2e.check(program.wait() == 0, "exit status")


e2e.main(case)
