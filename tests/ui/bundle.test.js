// The built control page (the directory given in MUREL_DIST_DIR, as the build makes it): its one
// script wires the shell interface to the page.
import { test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { JSDOM } from "jsdom";
import { settle } from "./support/async.js";

const dist = process.env.MUREL_DIST_DIR;
const skip = dist && existsSync(join(dist, "control.js")) ? false : "MUREL_DIST_DIR names no built control page";

test("the bundled page starts up over the IPC endpoint and shows notices", { skip }, async () => {
  const files = ["index.html", "control.css", "blank.html"];
  for (const file of files) {
    assert.equal(readFileSync(join(dist, file), "utf8"), readFileSync(new URL(`../../ui/${file}`, import.meta.url), "utf8"));
  }
  const script = readFileSync(join(dist, "control.js"), "utf8");
  assert.doesNotMatch(script, /\bimport\s*[({"']|\bexport\s*\{/, "one self-contained module script");

  const { window } = new JSDOM(readFileSync(join(dist, "index.html"), "utf8"), {
    url: "shell://localhost/index.html",
    runScripts: "outside-only",
  });
  const answers = {
    "plugin:event|listen": 5,
    app_info: { version: "0.3.1", environment: "Murel", updater_ready: true, acceptance_test: false },
    restore_session: "login",
    "plugin:updater|check": null,
  };
  const invoked = [];
  window.fetch = async (url, init) => {
    const command = decodeURIComponent(url.slice("ipc://localhost/".length));
    invoked.push(command);
    assert.equal(init.body, undefined);
    assert.equal(typeof init.headers["Shell-Arguments"], "string");
    const known = command in answers;
    return {
      status: known ? 200 : 500,
      text: async () => JSON.stringify(known ? answers[command] : `Command ${command} not found`),
    };
  };
  window.eval(script);
  for (let i = 0; i < 5; i += 1) {
    await settle();
  }
  const text = (id) => window.document.getElementById(id).textContent;
  assert.deepEqual(invoked, ["plugin:event|listen", "app_info", "restore_session", "plugin:updater|check"]);
  assert.equal(text("update-status"), "Você está usando a versão mais recente.");
  assert.equal(text("status"), "Entre na sua conta pelo navegador para abrir a Murel.");
  assert.equal(text("version"), "Murel 0.3.1");
  assert.equal(window.document.getElementById("login").hidden, false);

  window.__shellDispatch({ event: "workspace-access", payload: "Abra links externos no navegador." });
  assert.equal(text("error"), "Abra links externos no navegador.");
  // Stops the page's timers (the periodic update check), which would keep the test process alive.
  window.close();
});
