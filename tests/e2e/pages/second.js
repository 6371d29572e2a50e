window.addEventListener('load', async () => {
  await report('second-echo', await invoke('echo'));
});
