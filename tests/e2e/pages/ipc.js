// Each step reports one observation; the test compares them.
window.addEventListener('load', async () => {
  await report('echo', await invoke('plugin:event|listen', { event: 'x' }));
  try {
    await invoke('reject');
    await report('reject', 'resolved');
  } catch (value) {
    await report('reject', value);
  }
  await report('later', await invoke('later'));
  const get = await fetch('ipc://localhost/echo');
  await report("get", get.status);
  await report('unknown', await invoke('nothing-here').catch((v) => v));
  if (location.pathname === '/ipc.html') await invoke('open', { label: 'second', url: 'shell://localhost/second.html' });
});
