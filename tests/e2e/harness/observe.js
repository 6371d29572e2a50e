// Added at document start to every page of the observed program: reports the page's load and each
// change of its visible text to the harness, through the IPC endpoint.
(() => {
  // The report travels in the address: the shell reads no request body from a page of another origin.
  const observe = (event, data) =>
    fetch('ipc://localhost/__observe/' + encodeURIComponent(JSON.stringify({ event, url: location.href, ...data })), {
      method: 'POST',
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
