// Added at document start to every page of the observed program: reports the page's load and each
// change of its visible text to the harness, through the IPC endpoint.
(() => {
  // The report travels in the address: the shell reads no request body from a page of another origin.
  // It goes out with XMLHttpRequest, not fetch: the workspace page script counts the page's own fetch
  // writes in flight and answers a close question with "busy" while there are any, and the harness's
  // reports are not the page's writes.
  const observe = (event, data) => {
    const request = new XMLHttpRequest();
    request.open('POST', 'ipc://localhost/__observe/' + encodeURIComponent(JSON.stringify({ event, url: location.href, ...data })));
    request.send();
  };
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
