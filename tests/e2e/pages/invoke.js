// The page side of the IPC protocol, as the shell's pages speak it.
window.invoke = async (cmd, args) => {
  const response = await fetch('ipc://localhost/' + encodeURIComponent(cmd), {
    method: 'POST',
    headers: { 'Shell-Arguments': encodeURIComponent(JSON.stringify(args ?? {})) },
  });
  const value = await response.json();
  if (response.status !== 200) throw value;
  return value;
};
window.report = (step, value) => invoke('report', { step, value });
