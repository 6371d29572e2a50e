window.addEventListener('load', async () => {
  alert('Olá, mundo');
  await report('alert-returned', true);
  await report('first-confirm', confirm('Primeira pergunta'));
  await report('second-confirm', confirm('Segunda pergunta'));
});
