// Messages that would make a panel larger than the screen: one long word, and many short lines.
window.addEventListener('load', async () => {
  await report('wide-confirm', confirm('x'.repeat(4000)));
  await report('tall-confirm', confirm('linha\n'.repeat(400) + 'fim'));
});
