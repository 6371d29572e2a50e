import { test, describe } from "node:test";
import assert from "node:assert/strict";
import { UpdateFlow } from "../../ui/update-flow/index.js";
import { APP_INFO, startedPage } from "./support/control.js";
import { settle } from "./support/async.js";

const FOUND = { rid: 7, version: "0.4.0", currentVersion: "0.3.1", date: null, body: null };
const READY_TEXT = "Versão 0.4.0 pronta. Reinicie quando terminar seu trabalho.";
const PREPARE_FAILED = "Não foi possível preparar a atualização. Você pode continuar usando a Murel.";

describe("UpdateFlow", () => {
  // Steps that the test settles by hand, recording the order of calls and of state changes.
  function flowWithSteps() {
    const seen = [];
    const steps = {};
    const step = (name) => () =>
      new Promise((resolve, reject) => {
        seen.push(name);
        steps[name] = { resolve, reject };
      });
    const flow = new UpdateFlow({
      prepare: step("prepare"),
      install: step("install"),
      restart: step("restart"),
      changed: (state) => seen.push(`-> ${state}`),
    });
    return { flow, seen, steps };
  }

  test("starts idle without a change; ready() and set() report each new state", () => {
    const { flow, seen } = flowWithSteps();
    assert.equal(flow.state, "idle");
    assert.deepEqual(seen, []);
    flow.ready();
    flow.set("ready");
    assert.deepEqual(seen, ["-> ready", "-> ready"]);
    assert.equal(new UpdateFlow({}).state, "idle", "changed is optional");
    new UpdateFlow({}).ready();
  });

  test("apply() does nothing unless ready", async () => {
    for (const state of ["idle", "installing"]) {
      const { flow, seen } = flowWithSteps();
      flow.state = state;
      await flow.apply();
      assert.deepEqual(seen, [], state);
    }
  });

  test("prepare, install and restart each start only after the one before succeeded", async () => {
    const { flow, seen, steps } = flowWithSteps();
    flow.ready();
    const applied = flow.apply();
    await settle();
    assert.deepEqual(seen, ["-> ready", "-> installing", "prepare"]);
    steps.prepare.resolve();
    await settle();
    assert.deepEqual(seen.slice(3), ["install"]);
    steps.install.resolve();
    await settle();
    assert.deepEqual(seen.slice(4), ["restart"]);
    steps.restart.resolve();
    await applied;
    assert.equal(flow.state, "installing", "no path leads back to idle");
  });
});

describe("display rule", () => {
  // state -> [install hidden, install disabled, later disabled, session buttons disabled, check disabled]
  const rows = [
    ["idle", true, false, false, false, false],
    ["ready", false, false, false, false, true],
    ["installing", false, true, true, true, true],
  ];
  for (const [state, installHidden, installDisabled, laterDisabled, sessionDisabled, checkDisabled] of rows) {
    test(`in "${state}"`, async () => {
      const page = await startedPage();
      await page.commands.answer("restore_session", "login");
      const shownBefore = ["login", "continue", "retry", "later"].map((id) => page.el(id).hidden);
      page.el("update-status").textContent = "antes";
      page.control.page.flow.set(state);
      assert.equal(page.el("install").hidden, installHidden);
      assert.equal(page.el("install").disabled, installDisabled);
      assert.equal(page.el("later").disabled, laterDisabled);
      for (const id of ["login", "continue", "retry"]) {
        assert.equal(page.el(id).disabled, sessionDisabled, id);
      }
      assert.equal(page.el("check").disabled, checkDisabled);
      assert.deepEqual(
        ["login", "continue", "retry", "later"].map((id) => page.el(id).hidden),
        shownBefore,
        "the rule never shows or hides the session buttons or later"
      );
      assert.equal(page.el("update-status").textContent, state === "installing" ? "Instalando a atualização…" : "antes");
    });
  }

  test("without updater_ready the check button stays disabled in every state", async () => {
    const page = await startedPage({ info: { ...APP_INFO, updater_ready: false } });
    await page.commands.answer("restore_session", "login");
    for (const state of ["idle", "ready", "installing"]) {
      page.control.page.flow.set(state);
      assert.equal(page.el("check").disabled, true, state);
    }
  });
});

describe("updates()", () => {
  // A page whose start-up check is waiting for the update client's answer.
  async function checkingPage() {
    const page = await startedPage({ handUpdater: true });
    await page.commands.answer("restore_session", "connected");
    return page;
  }
  const args = (page, cmd) => JSON.parse(JSON.stringify(page.commands.calls.findLast((c) => c.cmd === cmd).args));
  const channelOf = (page) => Number(args(page, "plugin:updater|download").onEvent.split(":")[1]);

  test("runs after the session check, with a 25-second time-out; no update keeps check enabled", async () => {
    const page = await checkingPage();
    assert.deepEqual(page.commands.pending(), ["plugin:updater|check"]);
    assert.deepEqual(args(page, "plugin:updater|check"), { timeout: 25000 });
    assert.equal(page.el("update-status").textContent, "Buscando atualização…");
    assert.equal(page.el("check").disabled, true);
    assert.equal(page.control.page.checking, true);

    await page.commands.answer("plugin:updater|check", null);
    await page.startup;
    assert.equal(page.el("update-status").textContent, "Você está usando a versão mais recente.");
    assert.equal(page.el("check").disabled, false);
    assert.equal(page.control.page.checking, false);
    assert.deepEqual(page.timers.intervals.map((timer) => timer.ms), [21600000]);
  });

  test("an update is downloaded with progress, made ready and announced", async () => {
    const page = await checkingPage();
    await page.commands.answer("plugin:updater|check", FOUND);
    assert.equal(page.el("update-status").textContent, "Baixando a versão 0.4.0…");
    assert.equal(page.el("progress").hidden, false);
    assert.deepEqual(args(page, "plugin:updater|download"), { rid: 7, onEvent: "__CHANNEL__:1" });

    const progress = page.el("progress");
    const channel = channelOf(page);
    page.channels.deliver(channel, { event: "Started", data: { contentLength: 1000 } });
    assert.deepEqual([progress.max, progress.value], [1000, 0]);
    page.channels.deliver(channel, { event: "Progress", data: { chunkLength: 300 } });
    page.channels.deliver(channel, { event: "Progress", data: { chunkLength: 700 } });
    assert.deepEqual([progress.max, progress.value], [1000, 1000]);
    page.channels.deliver(channel, { event: "Finished" });

    await page.commands.answer("plugin:updater|download", 8);
    assert.equal(page.control.page.flow.state, "ready");
    assert.equal(progress.hidden, true);
    assert.equal(page.el("later").hidden, false);
    assert.equal(page.el("install").hidden, false);
    assert.equal(page.el("update-status").textContent, READY_TEXT);
    assert.deepEqual(page.commands.pending(), ["announce_update"]);
    await page.commands.answer("announce_update");
    await page.startup;
    assert.equal(page.el("check").disabled, true);
    assert.equal(page.el("error").textContent, "");

    // The install uses the update and its download.
    await page.click("install");
    await page.commands.answer("prepare_restart");
    assert.deepEqual(args(page, "plugin:updater|install"), { updateRid: 7, bytesRid: 8 });
  });

  test("a download without a total leaves the bar indeterminate", async () => {
    const page = await checkingPage();
    await page.commands.answer("plugin:updater|check", FOUND);
    const channel = channelOf(page);
    for (const notice of [{ event: "Started", data: { contentLength: null } }, { event: "Started", data: {} }]) {
      page.channels.deliver(channel, notice);
    }
    page.channels.deliver(channel, { event: "Progress", data: { chunkLength: 500 } });
    page.channels.deliver(channel, { event: "Finished" });
    assert.equal(page.el("progress").hasAttribute("value"), false);
    await page.commands.answer("plugin:updater|download", 8);
    assert.equal(page.el("progress").hidden, true);
    assert.equal(page.el("progress").hasAttribute("value"), false);
  });

  test("a failed download leaves idle; the next check closes the old update before keeping the new one", async () => {
    const page = await checkingPage();
    await page.commands.answer("plugin:updater|check", FOUND);
    await page.commands.reject("plugin:updater|download", "Não foi possível baixar a atualização: o servidor respondeu 404.");
    await page.startup;
    assert.equal(page.el("error").textContent, "Não foi possível baixar a atualização: o servidor respondeu 404.");
    assert.equal(page.el("update-status").textContent, PREPARE_FAILED);
    assert.equal(page.el("progress").hidden, true);
    assert.equal(page.control.page.flow.state, "idle");
    assert.equal(page.el("check").disabled, false);

    await page.click("check");
    assert.equal(page.el("error").textContent, "");
    await page.commands.answer("plugin:updater|check", { ...FOUND, rid: 11, version: "0.4.1" });
    assert.deepEqual(page.commands.pending(), ["plugin:resources|close"]);
    assert.deepEqual(args(page, "plugin:resources|close"), { rid: 7 });
    assert.equal(page.control.page.update.rid, 7, "the new update is stored only once the old one is closed");
    await page.commands.answer("plugin:resources|close");
    assert.equal(page.control.page.update.rid, 11);
    assert.deepEqual(args(page, "plugin:updater|download"), { rid: 11, onEvent: "__CHANNEL__:2" });
    assert.equal(page.el("update-status").textContent, "Baixando a versão 0.4.1…");
  });

  test("a failed close of the earlier update fails the check, and the next check does not close it again", async () => {
    const page = await checkingPage();
    await page.commands.answer("plugin:updater|check", FOUND);
    await page.commands.reject("plugin:updater|download", "falhou");
    await page.click("check");
    await page.commands.answer("plugin:updater|check", { ...FOUND, rid: 11 });
    await page.commands.reject("plugin:resources|close", "Recurso desconhecido: 7.");
    assert.equal(page.el("error").textContent, "Recurso desconhecido: 7.");
    assert.equal(page.el("update-status").textContent, PREPARE_FAILED);
    await page.click("check");
    await page.commands.answer("plugin:updater|check", { ...FOUND, rid: 12 });
    assert.deepEqual(page.commands.pending(), ["plugin:updater|download"]);
  });

  test("a failed check or announcement shows its text; an announced failure keeps the update ready", async () => {
    const page = await checkingPage();
    await page.commands.reject("plugin:updater|check", "Não foi possível buscar a atualização: tempo esgotado.");
    assert.equal(page.el("error").textContent, "Não foi possível buscar a atualização: tempo esgotado.");
    assert.equal(page.el("update-status").textContent, PREPARE_FAILED);
    assert.equal(page.el("check").disabled, false);

    await page.click("check");
    await page.commands.answer("plugin:updater|check", FOUND);
    await page.commands.answer("plugin:updater|download", 8);
    await page.commands.reject("announce_update", "Não foi possível mostrar o aviso de atualização.");
    assert.equal(page.control.page.flow.state, "ready");
    assert.equal(page.el("install").hidden, false);
    assert.equal(page.el("error").textContent, "Não foi possível mostrar o aviso de atualização.");
    assert.equal(page.el("update-status").textContent, PREPARE_FAILED);
    assert.equal(page.el("check").disabled, true);
  });

  test("the timer tick does nothing while checking, ready or installing", async () => {
    const page = await checkingPage();
    await page.commands.answer("plugin:updater|check", null);
    await page.startup;
    const checks = () => page.commands.names().filter((name) => name === "plugin:updater|check").length;

    page.timers.tick();
    await settle();
    assert.equal(checks(), 2, "an idle tick checks");
    page.timers.tick();
    await settle();
    assert.equal(checks(), 2, "not while a check runs");
    await page.commands.answer("plugin:updater|check", FOUND);
    page.timers.tick();
    await settle();
    assert.equal(checks(), 2, "not while downloading");
    await page.commands.answer("plugin:updater|download", 8);
    await page.commands.answer("announce_update");
    page.timers.tick();
    await page.click("check");
    assert.equal(checks(), 2, "not while ready, by timer or button");
    page.control.page.flow.set("installing");
    page.timers.tick();
    await settle();
    assert.equal(checks(), 2, "not while installing");
  });

  test("a failed app_info starts no timer and the check button does nothing", async () => {
    const { controlPage } = await import("./support/control.js");
    const page = await controlPage({ handUpdater: true });
    await page.commands.answer("plugin:event|listen", 1);
    await page.commands.reject("app_info", "Janela indisponível.");
    await page.startup;
    page.el("check").disabled = false;
    await page.click("check");
    await page.control.updates();
    assert.deepEqual(page.timers.intervals, []);
    assert.ok(!page.commands.names().includes("plugin:updater|check"));
  });

  test("a failed installation invokes cancel_restart and offers to continue", async () => {
    const page = await checkingPage();
    await page.commands.answer("plugin:updater|check", FOUND);
    await page.commands.answer("plugin:updater|download", 8);
    await page.commands.answer("announce_update");
    await page.click("install");
    await page.commands.answer("prepare_restart");
    await page.commands.reject("plugin:updater|install", "A atualização foi recusada: a assinatura não confere.");
    await page.commands.answer("cancel_restart");
    assert.equal(page.control.page.flow.state, "ready");
    assert.equal(page.el("error").textContent, "A atualização foi recusada: a assinatura não confere.");
    assert.equal(page.el("continue").hidden, false);
    assert.ok(!page.commands.names().includes("plugin:process|restart"));
  });
});

describe("page-side update client", () => {
  test("close releases the download first, then the update, once", async () => {
    const page = await startedPage({ handUpdater: true });
    await page.commands.answer("restore_session", "login");
    await page.commands.answer("plugin:updater|check", FOUND);
    await page.commands.answer("plugin:updater|download", 8);
    await page.commands.answer("announce_update");
    const update = page.control.page.update;
    const closing = update.close();
    await settle();
    assert.deepEqual(args(page, "plugin:resources|close"), { rid: 8 });
    await page.commands.answer("plugin:resources|close");
    assert.deepEqual(args(page, "plugin:resources|close"), { rid: 7 });
    await page.commands.answer("plugin:resources|close");
    await closing;
    await update.close();
    assert.equal(page.commands.names().filter((name) => name === "plugin:resources|close").length, 2);
  });

  function args(page, cmd) {
    return JSON.parse(JSON.stringify(page.commands.calls.findLast((c) => c.cmd === cmd).args));
  }
});
