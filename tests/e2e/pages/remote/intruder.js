// A page of another origin tries the system's commands and the shell's plug-in commands, then a request
// whose body is a Blob (which the engine cannot hand to a scheme handler safely).
const COMMANDS = ['app_info', 'restore_session', 'login_start', 'open_devices', 'prepare_restart',
  'plugin:process|exit', 'plugin:process|restart', 'plugin:event|listen', 'plugin:event|emit'];
window.addEventListener('load', async () => {
  const answers = {};
  for (const cmd of COMMANDS) {
    const response = await fetch('ipc://localhost/' + encodeURIComponent(cmd), {
      method: 'POST', headers: { 'Shell-Arguments': encodeURIComponent('{}') },
    });
    answers[cmd] = { status: response.status, body: await response.json() };
  }
  const blob = await fetch('ipc://localhost/app_info', { method: 'POST', body: new Blob(['{}']) })
    .then((r) => r.status, () => 'failed');
  window.__observe('probe', { answers, blob });
});
