// The page-side interface of the shell: commands, events, channels, the update client and the
// process restart.
import { createInvoke } from "./ipc.js";
import { createEvents } from "./events.js";
import { createChannels } from "./channel.js";
import { createUpdater } from "./updater.js";

// The shell's only ways into the page; the page's own scripts must not replace them.
function fixed(window, name, value) {
  Object.defineProperty(window, name, { value, writable: false, enumerable: false, configurable: false });
}

export function createShell(window) {
  const invoke = createInvoke(window.fetch.bind(window));
  const events = createEvents(invoke);
  const channels = createChannels();
  fixed(window, "__shellDispatch", events.dispatch);
  fixed(window, "__shellChannel", channels.deliver);
  return {
    invoke,
    listen: events.listen,
    unlisten: events.unlisten,
    updater: createUpdater(invoke, channels),
    restart: () => invoke("plugin:process|restart"),
  };
}
