import { test, describe } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { JSDOM } from "jsdom";
import { APP_INFO, INDEX_HTML, controlPage, startedPage } from "./support/control.js";

const OPENING = { status: "Abrindo a Murel…", login: "hidden", continue: "hidden", retry: "hidden" };
const OPEN = {
  status: "A Murel está aberta. Você pode voltar a ela ou conferir atualizações.",
  login: "hidden",
  continue: "shown",
  retry: "hidden",
};
const SIGNED_OUT = {
  status: "Entre na sua conta pelo navegador para abrir a Murel.",
  login: "shown",
  continue: "hidden",
  retry: "shown",
};
const OFFLINE = { ...SIGNED_OUT, status: "A Murel precisa de conexão com a internet." };
const WAITING = {
  status: "Autorize a conexão no navegador. Aguardando sua decisão…",
  login: "shown, disabled",
  continue: "hidden",
  retry: "shown, disabled",
};
const SIGNED_IN = { ...OPEN, status: "A Murel está aberta." };
const SIGN_IN_FAILED = {
  status: "Para tentar novamente, inicie outra conexão pelo navegador.",
  login: "shown",
  continue: "hidden",
  retry: "shown",
};

describe("documents", () => {
  test("the control page holds the elements, texts and initial visibility of its display", () => {
    const { document } = new JSDOM(INDEX_HTML).window;
    assert.equal(document.documentElement.lang, "pt-BR");
    assert.equal(document.characterSet, "UTF-8");
    assert.equal(document.title, "Murel");
    assert.equal(document.querySelector('meta[name="viewport"]').content, "width=device-width,initial-scale=1");
    assert.equal(document.querySelector('link[rel="stylesheet"]').getAttribute("href"), "control.css");
    const script = document.querySelector("script");
    assert.deepEqual([script.type, script.getAttribute("src")], ["module", "control.js"]);

    // [tag, id or .class, attributes, text, hidden]
    const body = [
      ["span", ".brand", {}, "murel", false],
      ["h1", "heading", {}, "Seu espaço financeiro.", false],
      ["p", "environment", {}, "", false],
      ["p", "status", { role: "status", "aria-live": "polite" }, "Abrindo a Murel…", false],
      ["div", "actions", {}, null, false],
      ["button", "login", {}, "Entrar pelo navegador", true],
      ["button", "continue", {}, "Continuar no aplicativo", true],
      ["button", "retry", {}, "Conferir conexão", true],
      ["button", "devices", {}, "Gerenciar aplicativos", false],
      ["section", "update", { "aria-label": "Atualização" }, null, false],
      ["p", "update-status", { role: "status", "aria-live": "polite" }, "", false],
      ["progress", "progress", {}, "", true],
      ["button", "check", {}, "Buscar atualização", false],
      ["button", "install", {}, "Reiniciar e atualizar", true],
      ["button", "later", {}, "Mais tarde", true],
      ["p", "error", { role: "alert" }, "", false],
      ["small", "version", {}, "", false],
    ];
    const main = document.querySelector("body > main");
    const inOrder = [...main.querySelectorAll("*")].filter((node) => node.localName !== "svg");
    assert.equal(inOrder.length, body.length);
    body.forEach(([tag, name, attributes, text, hidden], index) => {
      const node = inOrder[index];
      assert.equal(node.localName, tag, name);
      if (name.startsWith(".")) {
        assert.equal(node.className, name.slice(1));
      } else {
        assert.equal(node.id, name);
      }
      for (const [attribute, value] of Object.entries(attributes)) {
        assert.equal(node.getAttribute(attribute), value, `${name} ${attribute}`);
      }
      if (text !== null) {
        assert.equal(node.textContent, text, name);
      }
      assert.equal(node.hidden, hidden, `${name} hidden`);
    });
    const actions = [...document.getElementById("actions").children].map((node) => node.id);
    assert.deepEqual(actions, ["login", "continue", "retry", "devices"]);
    const update = [...document.getElementById("update").children].map((node) => node.id);
    assert.deepEqual(update, ["update-status", "progress", "check", "install", "later"]);
  });

  test("neither page carries inline script or style, and the blank page carries none at all", () => {
    const blank = readFileSync(new URL("../../ui/blank.html", import.meta.url), "utf8");
    for (const html of [INDEX_HTML, blank]) {
      const { document } = new JSDOM(html).window;
      assert.equal(document.querySelectorAll("style, [style]").length, 0);
      assert.ok([...document.scripts].every((script) => script.src && !script.textContent.trim()));
      assert.doesNotMatch(html, /\son[a-z]+=/i);
    }
    const { document } = new JSDOM(blank).window;
    assert.deepEqual(
      [document.documentElement.lang, document.characterSet, document.title, document.body.innerHTML.trim()],
      ["pt-BR", "UTF-8", "Murel", ""]
    );
    assert.equal(document.querySelectorAll("script, link").length, 0);
  });
});

describe("start-up", () => {
  test("listens first, then reads app_info, then checks the session", async () => {
    const page = await controlPage();
    assert.deepEqual(page.commands.pending(), ["plugin:event|listen"]);
    assert.deepEqual(page.commands.calls[0].args, {
      event: "workspace-access",
      target: { kind: "Any" },
      handler: page.commands.calls[0].args.handler,
    });
    assert.equal(typeof page.commands.calls[0].args.handler, "number");
    assert.deepEqual(page.display(), OPENING);

    await page.commands.answer("plugin:event|listen", 3);
    assert.deepEqual(page.commands.pending(), ["app_info"]);
    await page.commands.answer("app_info", { ...APP_INFO, version: "7.8.9" });
    assert.equal(page.el("version").textContent, "Murel 7.8.9");
    assert.equal(page.el("environment").textContent, "Murel");
    assert.deepEqual(page.commands.pending(), ["restore_session"]);
    assert.equal(page.display().status, "Conferindo sua conexão…");
  });

  test("a failed registration of the notices invokes nothing more; the buttons still respond", async () => {
    const page = await controlPage();
    await page.commands.reject("plugin:event|listen", "Command plugin:event|listen not allowed by ACL");
    await page.startup;
    assert.deepEqual(page.commands.names(), ["plugin:event|listen"]);
    assert.deepEqual(page.display(), OPENING);
    assert.equal(page.el("error").textContent, "");
    await page.click("devices");
    assert.deepEqual(page.commands.pending(), ["open_devices"]);
  });

  test("a failed app_info shows its text and leaves the opening display", async () => {
    const page = await controlPage();
    await page.commands.answer("plugin:event|listen", 1);
    await page.commands.reject("app_info", "Esta operação pertence à janela local da Murel.");
    await page.startup;
    assert.equal(page.el("error").textContent, "Esta operação pertence à janela local da Murel.");
    assert.deepEqual(page.display(), OPENING);
    assert.deepEqual(page.commands.pending(), []);
    assert.equal(page.el("version").textContent, "");
  });
});

describe("connection display", () => {
  const outcomes = [
    ["connected", "answer", "connected", OPEN, ""],
    ["login", "answer", "login", SIGNED_OUT, ""],
    ["an unexpected answer", "answer", null, SIGNED_OUT, ""],
    ["a rejection", "reject", "Não foi possível conferir sua sessão.", OFFLINE, "Não foi possível conferir sua sessão."],
  ];
  for (const [name, how, value, display, error] of outcomes) {
    test(`restore_session answering ${name}`, async () => {
      // Without an update client the start-up's update check changes nothing, so the line keeps
      // what the session check left there (a check would clear it first).
      const page = await startedPage({ info: { ...APP_INFO, updater_ready: false } });
      await page.commands[how]("restore_session", value);
      await page.startup;
      assert.deepEqual(page.display(), display);
      assert.equal(page.el("error").textContent, error);
      assert.equal(page.control.page.authBusy, false);
    });
  }

  test("a new session check clears the error line and shows the checking status", async () => {
    const page = await startedPage();
    await page.commands.reject("restore_session", "sem rede");
    await page.click("retry");
    assert.deepEqual(page.display(), { ...OFFLINE, status: "Conferindo sua conexão…" });
    assert.equal(page.el("error").textContent, "");
    await page.commands.answer("restore_session", "connected");
    assert.deepEqual(page.display(), OPEN);
  });
});

describe("sign-in", () => {
  async function signedOutPage() {
    const page = await startedPage();
    await page.commands.answer("restore_session", "login");
    return page;
  }

  test("polls 4,000 ms after login_start and after each answer, never overlapping", async () => {
    const page = await signedOutPage();
    await page.click("login");
    assert.deepEqual(page.display(), { ...SIGNED_OUT, login: "shown, disabled", retry: "shown, disabled" });
    assert.deepEqual(page.timers.pending, []);

    await page.commands.answer("login_start");
    assert.deepEqual(page.display(), WAITING);
    for (let round = 0; round < 3; round += 1) {
      assert.deepEqual(page.timers.pending.map((timer) => timer.ms), [4000]);
      assert.ok(!page.commands.pending().includes("login_poll"));
      page.timers.fireAll();
      await Promise.resolve().then(() => new Promise(setImmediate));
      assert.deepEqual(page.commands.pending(), ["login_poll"]);
      assert.deepEqual(page.timers.pending, [], "no timer runs while a poll is out");
      if (round < 2) {
        await page.commands.answer("login_poll", "pending");
      }
    }
    await page.commands.answer("login_poll", "connected");
    assert.deepEqual(page.display(), SIGNED_IN);
    assert.deepEqual(page.timers.pending, []);
    assert.equal(page.control.page.authBusy, false);
    assert.equal(page.commands.names().filter((name) => name === "login_poll").length, 3);
  });

  test("while a sign-in runs, further sign-ins and session checks do nothing", async () => {
    const page = await signedOutPage();
    await page.click("login");
    page.el("login").disabled = false;
    page.el("retry").disabled = false;
    page.el("continue").hidden = false;
    page.el("later").hidden = false;
    for (const id of ["login", "retry", "continue", "later"]) {
      await page.click(id);
    }
    await page.control.restore();
    await page.control.login();
    assert.deepEqual(page.commands.pending(), ["login_start"]);
  });

  test("two quick session checks invoke restore_session once", async () => {
    const page = await signedOutPage();
    page.el("retry").click();
    page.el("retry").click();
    await page.click("continue");
    assert.deepEqual(page.commands.pending(), ["restore_session"]);
  });

  test("a notice replaces the error line and the sign-in goes on", async () => {
    const page = await signedOutPage();
    await page.click("login");
    await page.commands.answer("login_start");
    const notice = 'A janela "workspace" diz: \\ linha\nseguinte';
    page.notify(notice);
    assert.equal(page.el("error").textContent, notice);
    assert.deepEqual(page.display(), WAITING);
    page.timers.fireAll();
    await new Promise(setImmediate);
    await page.commands.answer("login_poll", "connected");
    assert.deepEqual(page.display(), SIGNED_IN);
    assert.equal(page.el("error").textContent, notice);
  });

  test("a rejected poll ends the sign-in; the next click starts a new one", async () => {
    const page = await signedOutPage();
    await page.click("login");
    await page.commands.answer("login_start");
    page.timers.fireAll();
    await new Promise(setImmediate);
    await page.commands.reject("login_poll", "A conexão expirou. Inicie outra conexão pelo navegador.");
    assert.deepEqual(page.display(), SIGN_IN_FAILED);
    assert.equal(page.el("error").textContent, "A conexão expirou. Inicie outra conexão pelo navegador.");
    assert.deepEqual(page.timers.pending, []);

    await page.click("login");
    assert.equal(page.el("error").textContent, "");
    assert.deepEqual(page.commands.pending(), ["login_start"]);
  });

  test("a rejected login_start gives the sign-in-failed display without polling", async () => {
    const page = await signedOutPage();
    await page.click("login");
    await page.commands.reject("login_start", "Feche a janela da Murel antes de entrar novamente.");
    assert.deepEqual(page.display(), SIGN_IN_FAILED);
    assert.equal(page.el("error").textContent, "Feche a janela da Murel antes de entrar novamente.");
    assert.deepEqual(page.timers.pending, []);
  });
});

describe("devices button", () => {
  test("shows a rejection without touching the status, also during a sign-in", async () => {
    const page = await startedPage();
    await page.commands.answer("restore_session", "login");
    await page.click("login");
    await page.commands.answer("login_start");
    page.notify("aviso anterior");

    await page.click("devices");
    assert.equal(page.el("error").textContent, "aviso anterior", "the error line is not cleared first");
    await page.commands.reject("open_devices", "Não foi possível abrir o navegador.");
    assert.equal(page.el("error").textContent, "Não foi possível abrir o navegador.");
    assert.deepEqual(page.display(), WAITING);

    await page.click("devices");
    await page.commands.answer("open_devices", null);
    assert.equal(page.el("error").textContent, "Não foi possível abrir o navegador.");
  });
});

describe("installation", () => {
  async function readyPage() {
    const page = await startedPage();
    await page.commands.answer("restore_session", "connected");
    page.control.page.update = { install: () => page.commands.invoke("install-update") };
    page.control.page.flow.ready();
    return page;
  }

  test("a refused close question returns to ready with its text and offers to continue", async () => {
    const page = await readyPage();
    assert.deepEqual(
      ["install", "later", "check"].map((id) => [page.el(id).hidden, page.el(id).disabled]),
      [[false, false], [true, false], [false, true]]
    );
    page.el("continue").hidden = true;
    await page.click("install");
    assert.equal(page.control.page.flow.state, "installing");
    assert.ok(["install", "later", "login", "continue", "retry", "check"].every((id) => page.el(id).disabled));
    assert.equal(page.el("update-status").textContent, "Instalando a atualização…");

    await page.commands.reject("prepare_restart", "A janela continua aberta.");
    assert.deepEqual(page.commands.pending(), ["cancel_restart"]);
    await page.commands.answer("cancel_restart");
    assert.equal(page.control.page.flow.state, "ready");
    assert.equal(page.el("error").textContent, "A janela continua aberta.");
    assert.equal(
      page.el("update-status").textContent,
      "A atualização não foi concluída. Confira a janela da Murel antes de tentar novamente."
    );
    assert.equal(page.el("continue").hidden, false);
    assert.ok(["install", "later", "login", "continue", "retry"].every((id) => !page.el(id).disabled));
    assert.equal(page.el("check").disabled, true);
    assert.ok(!page.commands.names().includes("install-update"));
  });

  test("prepare, install and restart run one after the other", async () => {
    const page = await readyPage();
    await page.click("install");
    await page.commands.answer("prepare_restart");
    assert.deepEqual(page.commands.pending(), ["install-update"]);
    await page.commands.answer("install-update");
    assert.deepEqual(page.commands.pending(), ["plugin:process|restart"]);
  });

  test("focus brings the install button into view only while an update is ready", async () => {
    const page = await startedPage();
    const seen = [];
    const install = page.el("install");
    install.scrollIntoView = (options) => seen.push(["scroll", options]);
    install.focus = (options) => seen.push(["focus", options]);
    page.window.dispatchEvent(new page.window.FocusEvent("focus"));
    assert.deepEqual(seen, []);
    page.control.page.flow.ready();
    page.window.dispatchEvent(new page.window.FocusEvent("focus"));
    assert.deepEqual(seen, [
      ["scroll", { block: "center" }],
      ["focus", { preventScroll: true }],
    ]);
  });
});
