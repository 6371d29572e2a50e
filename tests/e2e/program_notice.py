"""A notice for the control window reaches the control page's error line unchanged, quotes, backslashes
and line breaks included, and replaces what the line showed before."""
import json
import sys

import e2e

NOTICE = 'Aviso "entre aspas", barra \\ invertida\ne quebra de linha.'

# Once the page has finished its start-up (its listener is in place and the session and update checks
# have answered, so nothing of its own writes the error line any more), the page sends the notice to every webview
# labelled control, as the workspace side does.
PROBE = """
const notice = %s;
const starting = ['', 'Abrindo a Murel\u2026', 'Conferindo sua conex\u00e3o\u2026'];
// The update check that follows the session check writes the error line too: wait for its end as well.
const checking = ['', 'Buscando atualiza\u00e7\u00e3o\u2026'];
const timer = setInterval(() => {
  const status = document.getElementById('status');
  if (!status || starting.includes(status.textContent)) return;
  if (checking.includes(document.getElementById('update-status').textContent)) return;
  clearInterval(timer);
  fetch('ipc://localhost/' + encodeURIComponent('plugin:event|emit_to'), {
    method: 'POST', headers: {'Shell-Arguments': encodeURIComponent(JSON.stringify(
      {target: {kind: 'WebviewWindow', label: 'control'}, event: 'workspace-access', payload: notice}))},
  }).then(() => setTimeout(() => __observe('probe', {error: document.getElementById('error').textContent}), 200));
}, 50);
""" % json.dumps(NOTICE)


def case(session):
    program = session.start([sys.argv[1], PROBE])
    probe = json.loads(program.find(r'^PAGE control (.*"event":"probe".*)$').group(1))
    e2e.check(probe["error"] == NOTICE, probe)
    window = e2e.find_window(program.pid, "Murel")
    e2e.wm_delete(window)
    e2e.check(program.wait() == 0, "exit status")


e2e.main(case)
