import { test, describe } from "node:test";
import assert from "node:assert/strict";
import { JSDOM } from "jsdom";
import { createShell } from "../../ui/shell/index.js";
import { UpdateFlow } from "../../ui/update-flow/index.js";

// A window whose fetch answers every IPC request with `reply(url, init)`: { status, body }.
function shellWindow(reply) {
  const { window } = new JSDOM("", { url: "shell://localhost/index.html", runScripts: "outside-only" });
  const requests = [];
  window.fetch = async (url, init) => {
    requests.push({ url, init });
    const { status, body } = reply(url, init);
    return { status, text: async () => body };
  };
  return { window, requests, shell: createShell(window) };
}

describe("invoke", () => {
  test("posts the arguments as percent-encoded JSON text in the arguments header, with no body", async () => {
    const { shell, requests } = shellWindow(() => ({ status: 200, body: '{"version":"0.3.1"}' }));
    assert.deepEqual(await shell.invoke("app_info"), { version: "0.3.1" });
    await shell.invoke("plugin:updater|check", { timeout: 25000 });
    await shell.invoke("plugin:event|emit", { event: "x", payload: "ç %\u0000\n" });
    assert.deepEqual(
      requests.map(({ url, init }) => [url, init.method, decodeURIComponent(init.headers["Shell-Arguments"])]),
      [
        ["ipc://localhost/app_info", "POST", "{}"],
        ["ipc://localhost/plugin%3Aupdater%7Ccheck", "POST", '{"timeout":25000}'],
        ["ipc://localhost/plugin%3Aevent%7Cemit", "POST", '{"event":"x","payload":"ç %\\u0000\\n"}'],
      ]
    );
    // Header values must be plain ASCII text, and the engine is never handed a body to read.
    assert.ok(requests.every(({ init }) => init.body === undefined));
    assert.ok(requests.every(({ init }) => /^[\x21-\x7e]*$/.test(init.headers["Shell-Arguments"])));
  });

  const answers = [
    ["a JSON null", 200, "null", "resolves", null],
    ["a text", 200, '"connected"', "resolves", "connected"],
    ["a refusal", 400, '"Command app_info not allowed by ACL"', "rejects", "Command app_info not allowed by ACL"],
    ["a command's failure", 500, '"Janela indisponível."', "rejects", "Janela indisponível."],
    ["a non-JSON failure body", 500, "boom", "rejects", "boom"],
  ];
  for (const [name, status, body, outcome, value] of answers) {
    test(`${name} (status ${status}) ${outcome} with the parsed value`, async () => {
      const { shell } = shellWindow(() => ({ status, body }));
      const result = shell.invoke("restore_session");
      if (outcome === "resolves") {
        assert.equal(await result, value);
      } else {
        await assert.rejects(result, (rejection) => rejection === value);
      }
    });
  }
});

describe("events", () => {
  function eventWindow() {
    let nextEventId = 40;
    return shellWindow((url, init) => {
      const command = decodeURIComponent(url.slice("ipc://localhost/".length));
      if (command === "plugin:event|listen") {
        return { status: 200, body: String(nextEventId++) };
      }
      if (command === "plugin:event|unlisten") {
        return { status: 200, body: "null" };
      }
      return { status: 500, body: JSON.stringify(`Command ${command} not found`) };
    });
  }

  test("a dispatched event reaches every handler registered for it, with its event id", async () => {
    const { window, shell, requests } = eventWindow();
    const seen = [];
    await shell.listen("workspace-access", (event) => seen.push(["first", event]));
    await shell.listen("workspace-access", (event) => seen.push(["second", event]));
    await shell.listen("other", (event) => seen.push(["other", event]));
    const handlers = requests.map(({ init }) => JSON.parse(decodeURIComponent(init.headers["Shell-Arguments"])));
    assert.deepEqual(handlers[0], { event: "workspace-access", target: { kind: "Any" }, handler: handlers[0].handler });
    assert.notEqual(handlers[0].handler, handlers[1].handler);

    const text = 'Aviso com "aspas", \\ e\nquebra';
    window.eval(`window.__shellDispatch(${JSON.stringify({ event: "workspace-access", payload: text })});`);
    assert.deepEqual(seen, [
      ["first", { event: "workspace-access", id: 40, payload: text }],
      ["second", { event: "workspace-access", id: 41, payload: text }],
    ]);
  });

  test("unlisten stops the handler and tells the shell", async () => {
    const { window, shell, requests } = eventWindow();
    const seen = [];
    const stop = await shell.listen("workspace-access", (event) => seen.push(event.payload));
    await stop();
    assert.deepEqual(JSON.parse(decodeURIComponent(requests.at(-1).init.headers["Shell-Arguments"])), { event: "workspace-access", eventId: 40 });
    window.__shellDispatch({ event: "workspace-access", payload: "x" });
    assert.deepEqual(seen, []);
  });

  test("a failed registration rejects and leaves no handler behind", async () => {
    const { window, shell } = shellWindow(() => ({ status: 400, body: '"Command plugin:event|listen not allowed by ACL"' }));
    const seen = [];
    await assert.rejects(shell.listen("workspace-access", (event) => seen.push(event)), (r) =>
      r === "Command plugin:event|listen not allowed by ACL"
    );
    window.__shellDispatch({ event: "workspace-access", payload: "x" });
    assert.deepEqual(seen, []);
  });

  test("the dispatch entry cannot be replaced by the page", () => {
    const { window } = eventWindow();
    const dispatch = window.__shellDispatch;
    assert.throws(() => window.eval('"use strict"; window.__shellDispatch = function () {};'), window.TypeError);
    assert.equal(window.__shellDispatch, dispatch);
  });
});

describe("UpdateFlow", () => {
  function flow(failAt) {
    const steps = [];
    const step = (name) => async () => {
      steps.push(name);
      if (name === failAt) {
        throw `falhou: ${name}`;
      }
    };
    const states = [];
    const updateFlow = new UpdateFlow({
      prepare: step("prepare"),
      install: step("install"),
      restart: step("restart"),
      changed: (state) => states.push(state),
    });
    return { updateFlow, steps, states };
  }

  test("apply does nothing unless an update is ready", async () => {
    const { updateFlow, steps, states } = flow();
    await updateFlow.apply();
    assert.deepEqual([updateFlow.state, steps, states], ["idle", [], []]);
  });

  for (const failAt of ["prepare", "install", "restart"]) {
    test(`a failing ${failAt} returns to ready and passes the failure on`, async () => {
      const { updateFlow, steps, states } = flow(failAt);
      updateFlow.ready();
      await assert.rejects(updateFlow.apply(), (failure) => failure === `falhou: ${failAt}`);
      const all = ["prepare", "install", "restart"];
      assert.deepEqual(steps, all.slice(0, all.indexOf(failAt) + 1));
      assert.deepEqual(states, ["ready", "installing", "ready"]);
    });
  }

  test("works without a change handler", async () => {
    const updateFlow = new UpdateFlow({ prepare: async () => {}, install: async () => {}, restart: async () => {} });
    updateFlow.ready();
    await updateFlow.apply();
    assert.equal(updateFlow.state, "installing");
  });
});

describe("update client over the IPC", () => {
  test("a download's progress arrives through the channel the shell names, which the page cannot replace", async () => {
    const { window, requests, shell } = shellWindow((url) => {
      if (url.endsWith("check")) return { status: 200, body: '{"rid":3,"version":"0.4.0","currentVersion":"0.3.1"}' };
      return { status: 200, body: "4" };
    });
    const update = await shell.updater.check({ timeout: 25000 });
    assert.equal(update.version, "0.4.0");
    const notices = [];
    const downloaded = update.download((notice) => notices.push(notice));
    const body = JSON.parse(decodeURIComponent(requests.at(-1).init.headers["Shell-Arguments"]));
    assert.deepEqual(body, { rid: 3, onEvent: "__CHANNEL__:1" });
    window.eval(`window.__shellChannel(1, {"event":"Started","data":{"contentLength":9}});`);
    window.eval(`window.__shellChannel(2, {"event":"Progress","data":{"chunkLength":9}});`);
    window.eval(`window.__shellChannel(1, {"event":"Finished"});`);
    window.eval(`window.__shellChannel(1, {"event":"Progress","data":{"chunkLength":1}});`);
    await downloaded;
    assert.deepEqual(JSON.parse(JSON.stringify(notices)), [{ event: "Started", data: { contentLength: 9 } }, { event: "Finished" }]);
    assert.throws(() => window.eval('"use strict"; window.__shellChannel = function () {};'), window.TypeError);

    await update.install();
    assert.deepEqual(JSON.parse(decodeURIComponent(requests.at(-1).init.headers["Shell-Arguments"])), { updateRid: 3, bytesRid: 4 });
    await shell.restart();
    assert.equal(requests.at(-1).url, "ipc://localhost/plugin%3Aprocess%7Crestart");
  });

  test("no newer release answers nothing", async () => {
    const { shell } = shellWindow(() => ({ status: 200, body: "null" }));
    assert.equal(await shell.updater.check({ timeout: 25000 }), undefined);
  });
});
