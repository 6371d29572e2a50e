// The control page: connection status, browser sign-in, the connected-applications page, the
// workspace notices and the buttons of the update flow.
import { UpdateFlow } from "../update-flow/index.js";
import { CHECK_INTERVAL_MS, CHECK_TIMEOUT_MS, POLL_INTERVAL_MS, TEXTS } from "./texts.js";

// Dependencies are passed in so the page logic runs the same against the shell and in tests:
// `invoke(cmd)` and `listen(event, handler)` are the shell's; `updater.check()` is the update client;
// `restart()` restarts the process; `setTimeout` paces the sign-in polls and `setInterval` the
// periodic update check.
export function createControl({ document, window, invoke, listen, updater, restart, setTimeout, setInterval }) {
  const schedule = setTimeout ?? window.setTimeout.bind(window);
  const every = setInterval ?? window.setInterval.bind(window);

  const page = {
    authBusy: false,
    checking: false,
    info: undefined,
    update: undefined,
    flow: undefined,
  };

  function el(id) {
    return document.getElementById(id);
  }

  function error(message) {
    el("error").textContent = message === undefined ? "" : String(message);
  }

  function status(text) {
    el("status").textContent = text;
  }

  function controls(connected = false) {
    el("login").hidden = connected;
    el("continue").hidden = !connected;
    el("retry").hidden = connected;
  }

  function sleep(ms) {
    return new Promise((resolve) => schedule(resolve, ms));
  }

  async function restore() {
    if (page.authBusy) {
      return;
    }
    page.authBusy = true;
    error();
    status(TEXTS.checking);
    try {
      const connected = (await invoke("restore_session")) === "connected";
      controls(connected);
      status(connected ? TEXTS.open : TEXTS.signedOut);
    } catch (rejection) {
      error(rejection);
      controls(false);
      status(TEXTS.offline);
    } finally {
      page.authBusy = false;
    }
  }

  async function login() {
    if (page.authBusy) {
      return;
    }
    page.authBusy = true;
    error();
    el("login").disabled = true;
    el("retry").disabled = true;
    try {
      await invoke("login_start");
      status(TEXTS.waiting);
      // Each poll goes out a full interval after the previous answer, so polls never overlap.
      for (;;) {
        await sleep(POLL_INTERVAL_MS);
        if ((await invoke("login_poll")) === "connected") {
          controls(true);
          status(TEXTS.signedIn);
          break;
        }
      }
    } catch (rejection) {
      error(rejection);
      controls(false);
      status(TEXTS.signInFailed);
    } finally {
      page.authBusy = false;
      el("login").disabled = false;
      el("retry").disabled = false;
    }
  }

  function updateStatus(text) {
    el("update-status").textContent = text;
  }

  function updaterReady() {
    return Boolean(page.info?.updater_ready);
  }

  // The update check: at most one runs, and none once an update is ready or installing.
  async function updates() {
    if (page.checking || !updaterReady() || page.flow.state !== "idle") {
      return;
    }
    page.checking = true;
    el("check").disabled = true;
    error();
    updateStatus(TEXTS.searching);
    try {
      const found = await updater.check({ timeout: CHECK_TIMEOUT_MS });
      if (!found) {
        updateStatus(TEXTS.latest);
      } else {
        if (page.update) {
          await page.update.close();
        }
        page.update = found;
        updateStatus(TEXTS.downloading(found.version));
        const progress = el("progress");
        progress.hidden = false;
        let received = 0;
        let total = 0;
        await found.download((notice) => {
          if (notice?.event === "Started") {
            total = notice.data?.contentLength || 0;
            received = 0;
          } else if (notice?.event === "Progress") {
            received += notice.data?.chunkLength ?? 0;
          }
          if (total !== 0) {
            progress.max = total;
            progress.value = received;
          }
        });
        progress.hidden = true;
        page.flow.ready();
        el("later").hidden = false;
        updateStatus(TEXTS.ready(found.version));
        await invoke("announce_update");
      }
    } catch (failure) {
      el("progress").hidden = true;
      error(failure);
      updateStatus(TEXTS.prepareFailed);
    } finally {
      page.checking = false;
      el("check").disabled = !updaterReady() || page.flow.state !== "idle";
    }
  }

  function tick() {
    if (updaterReady() && !page.checking && page.flow.state === "idle") {
      updates();
    }
  }

  // What the update flow's state shows: it disables, never shows or hides, the session buttons.
  function display(state) {
    const installing = state === "installing";
    el("install").disabled = installing;
    el("later").disabled = installing;
    el("install").hidden = !(state === "ready" || installing);
    for (const id of ["login", "continue", "retry"]) {
      el(id).disabled = installing;
    }
    el("check").disabled = installing || state === "ready" || !updaterReady();
    if (installing) {
      updateStatus(TEXTS.installing);
    }
  }

  async function install() {
    error();
    try {
      await page.flow.apply();
    } catch (failure) {
      try {
        await invoke("cancel_restart");
      } catch {
        // The installation's own failure is the one the user needs to see.
      }
      error(failure);
      updateStatus(TEXTS.installFailed);
      el("continue").hidden = false;
    }
  }

  function focused() {
    if (page.flow.state !== "ready") {
      return;
    }
    const button = el("install");
    button.scrollIntoView({ block: "center" });
    button.focus({ preventScroll: true });
  }

  function attach() {
    page.flow = new UpdateFlow({
      prepare: () => invoke("prepare_restart"),
      install: () => page.update.install(),
      restart,
      changed: display,
    });
    el("login").addEventListener("click", () => login());
    el("continue").addEventListener("click", () => restore());
    el("retry").addEventListener("click", () => restore());
    el("devices").addEventListener("click", () => {
      invoke("open_devices").catch((rejection) => error(rejection));
    });
    el("check").addEventListener("click", () => updates());
    el("install").addEventListener("click", () => install());
    el("later").addEventListener("click", () => restore());
    window.addEventListener("focus", () => focused());
  }

  async function start() {
    attach();
    try {
      await listen("workspace-access", (event) => error(event.payload));
    } catch {
      // Without the notices the page stays on its opening display; the buttons still respond.
      return;
    }
    try {
      page.info = await invoke("app_info");
      el("version").textContent = "Murel " + page.info.version;
      el("environment").textContent = page.info.environment;
      await restore();
      await updates();
      every(tick, CHECK_INTERVAL_MS);
    } catch (failure) {
      error(failure);
    }
  }

  return { page, el, error, controls, restore, login, updates, start };
}
