// The page-side interface of the shell: commands and events.
import { createInvoke } from "./ipc.js";
import { createEvents } from "./events.js";

export function createShell(window) {
  const invoke = createInvoke(window.fetch.bind(window));
  const events = createEvents(invoke);
  // The shell's only way into the page; the page's own scripts must not replace it.
  Object.defineProperty(window, "__shellDispatch", {
    value: events.dispatch,
    writable: false,
    enumerable: false,
    configurable: false,
  });
  return { invoke, listen: events.listen, unlisten: events.unlisten };
}
