// The control page's document in jsdom, driven by the page module with commands the test answers by
// hand, the page-side event registry, and manual timers.
import { readFileSync } from "node:fs";
import { JSDOM } from "jsdom";
import { createControl } from "../../../ui/control/index.js";
import { createEvents } from "../../../ui/shell/events.js";
import { createChannels } from "../../../ui/shell/channel.js";
import { createUpdater } from "../../../ui/shell/updater.js";
import { manualTimers, settle } from "./async.js";

export const INDEX_HTML = readFileSync(new URL("../../../ui/index.html", import.meta.url), "utf8");

// Every invocation stays pending until the test answers it.
function handAnsweredCommands() {
  const calls = [];
  function invoke(cmd, args) {
    return new Promise((resolve, reject) => calls.push({ cmd, args, resolve, reject, open: true }));
  }
  function take(cmd) {
    const call = calls.find((candidate) => candidate.open && candidate.cmd === cmd);
    if (!call) {
      throw new Error(`no pending invocation of ${cmd}; invoked: ${calls.map((c) => c.cmd).join(", ")}`);
    }
    call.open = false;
    return call;
  }
  return {
    calls,
    invoke,
    names: () => calls.map((call) => call.cmd),
    pending: () => calls.filter((call) => call.open).map((call) => call.cmd),
    async answer(cmd, value = null) {
      take(cmd).resolve(value);
      await settle();
    },
    async reject(cmd, value) {
      take(cmd).reject(value);
      await settle();
    },
  };
}

export const APP_INFO = { version: "0.3.1", environment: "Murel", updater_ready: true, acceptance_test: false };

// `handUpdater`: the page-side update client over the hand-answered commands; otherwise every check
// finds no update at once.
export async function controlPage({ handUpdater = false } = {}) {
  const dom = new JSDOM(INDEX_HTML, { url: "shell://localhost/index.html" });
  const { window } = dom;
  const { document } = window;
  const commands = handAnsweredCommands();
  const events = createEvents(commands.invoke);
  const timers = manualTimers();
  const channels = createChannels();
  const updater = handUpdater ? createUpdater(commands.invoke, channels) : { check: async () => undefined };
  const control = createControl({
    document,
    window,
    invoke: commands.invoke,
    listen: events.listen,
    setTimeout: timers.setTimeout,
    setInterval: timers.setInterval,
    updater,
    restart: () => commands.invoke("plugin:process|restart"),
  });
  const el = (id) => document.getElementById(id);
  const startup = control.start();
  await settle();
  return {
    window,
    document,
    el,
    control,
    commands,
    timers,
    channels,
    startup,
    notify(payload) {
      events.dispatch({ event: "workspace-access", payload });
    },
    async click(id) {
      el(id).click();
      await settle();
    },
    // What the connection display shows: the status text and the three session buttons.
    display() {
      const look = (id) => (el(id).hidden ? "hidden" : el(id).disabled ? "shown, disabled" : "shown");
      return {
        status: el("status").textContent,
        login: look("login"),
        continue: look("continue"),
        retry: look("retry"),
      };
    },
  };
}

// A page whose start-up has reached restore_session.
export async function startedPage(options = {}) {
  const page = await controlPage(options);
  await page.commands.answer("plugin:event|listen", 1);
  await page.commands.answer("app_info", options.info ?? APP_INFO);
  return page;
}
