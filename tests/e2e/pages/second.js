window.addEventListener('load', async () => {
  await report('second-echo', await invoke('echo'));
  await invoke('quit', { code: 3 });
});
