// A jsdom window that receives the workspace page script the way the workspace webview does: at
// document start, before the page's own markup is parsed.
import { readFileSync } from "node:fs";
import { JSDOM, VirtualConsole } from "jsdom";
import { recordNavigations } from "./navigation.js";

export const SCRIPT = readFileSync(new URL("../../../src/workspace/workspace_script.js", import.meta.url), "utf8");

// The two evaluated call forms, as the shell appends them to the script.
export const requestCloseCall = (nonce) =>
  SCRIPT + "\nwindow.MurelDesktop.requestClose(" + JSON.stringify(nonce) + ");";
export const showUpdateCall = () => SCRIPT + "\nwindow.MurelDesktop.showUpdate();";

export const NONCE = "AbcdefghijklmnopqrstuvwxyzABCDEFGHIJ0123_-9";

// A fetch whose calls stay pending until the test settles them.
export function pendingFetch() {
  const calls = [];
  function fetch(input, options) {
    return new Promise((resolve, reject) => calls.push({ input, options, resolve, reject }));
  }
  return { fetch, calls };
}

// Options: `html` (the page's markup), `beforeScript(window)` (what the page has before the script
// runs, e.g. its fetch), `atStart(window)` (runs right after the script, still before parsing).
export function workspacePage({ html = "<p>Murel</p>", beforeScript, atStart } = {}) {
  const virtualConsole = new VirtualConsole();
  const errors = [];
  virtualConsole.on("jsdomError", (error) => errors.push(error));
  const navigations = recordNavigations(virtualConsole);
  const dom = new JSDOM(html, {
    url: "https://workspaces.murel-financas.example.com/app",
    runScripts: "outside-only",
    virtualConsole,
    beforeParse(window) {
      beforeScript?.(window);
      window.eval(SCRIPT);
      atStart?.(window);
    },
  });
  const { window } = dom;
  const confirms = [];
  let confirmAnswer = true;
  window.confirm = (message) => {
    confirms.push(message);
    return confirmAnswer;
  };
  return {
    window,
    navigations,
    confirms,
    errors,
    answerConfirm(value) {
      confirmAnswer = value;
    },
    loaded() {
      if (window.document.readyState === "complete") {
        return Promise.resolve();
      }
      return new Promise((resolve) => window.addEventListener("load", () => resolve(), { once: true }));
    },
    requestClose(nonce = NONCE) {
      window.eval(requestCloseCall(nonce));
    },
    // The answer of the last close link, or undefined when no close link was navigated to.
    lastAnswer(nonce = NONCE) {
      const prefix = "murel-desktop://close/" + nonce + "/";
      const link = navigations.filter((href) => href.startsWith(prefix)).at(-1);
      return link?.slice(prefix.length);
    },
  };
}
