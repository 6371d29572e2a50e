// The control page's one module script: the shell's page-side interface, then the page itself.
import { createShell } from "./shell/index.js";
import { createControl } from "./control/index.js";

const shell = createShell(window);
createControl({
  document,
  window,
  invoke: shell.invoke,
  listen: shell.listen,
  updater: shell.updater,
  restart: shell.restart,
}).start();
