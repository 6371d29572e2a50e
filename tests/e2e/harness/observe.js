// Added at document start to every page of the observed program: reports the page's load and each
// change of its visible text to the harness, through the IPC endpoint.
(() => {
  const observe = (event, data) =>
    fetch('ipc://localhost/__observe', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ event, url: location.href, ...data }),
    }).catch(() => {});
  Object.defineProperty(window, '__observe', { value: observe });
  addEventListener('load', () => {
    observe('load', {});
    let last = null;
    const report = () => {
      const text = document.body ? document.body.innerText : '';
      if (text !== last) {
        last = text;
        observe('text', { text });
      }
    };
    new MutationObserver(report).observe(document.documentElement, {
      subtree: true, childList: true, characterData: true, attributes: true,
    });
    report();
  });
})();
