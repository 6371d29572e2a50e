import { test, describe } from "node:test";
import assert from "node:assert/strict";
import { NONCE, SCRIPT, pendingFetch, showUpdateCall, workspacePage } from "./support/workspace.js";
import { settle } from "./support/async.js";

const QUESTION =
  "Há alterações ou arquivos selecionados ainda não enviados. Deseja descartá-los e fechar a Murel?";
const MODULES = [
  "MurelImports",
  "MurelEvidence",
  "MurelDocuments",
  "MurelIntegrations",
  "MurelAccess",
  "MurelPending",
  "MurelChart",
  "MurelTax",
  "MurelInvestments",
  "MurelFamily",
  "MurelPortfolio",
  "MurelAssistant",
  "MurelBooks",
];

async function loadedPage(options) {
  const page = workspacePage(options);
  await page.loaded();
  return page;
}

describe("script text", () => {
  test("is one strict immediately invoked function ending with one line feed", () => {
    assert.match(SCRIPT, /^\(function \(\) \{\n {2}"use strict";\n/);
    assert.ok(SCRIPT.endsWith("})();\n") && !SCRIPT.endsWith("\n\n"));
  });
});

describe("requestClose while the page is busy", () => {
  test("a document that is still loading answers busy", async () => {
    const states = [];
    const page = workspacePage({
      atStart(window) {
        states.push(window.document.readyState);
        window.MurelDesktop.requestClose(NONCE);
        window.document.addEventListener("DOMContentLoaded", () => {
          states.push(window.document.readyState);
          window.MurelDesktop.requestClose(NONCE);
        });
      },
    });
    await page.loaded();
    assert.deepEqual(states, ["loading", "interactive"]);
    assert.deepEqual(page.navigations, [
      `murel-desktop://close/${NONCE}/busy`,
      `murel-desktop://close/${NONCE}/busy`,
    ]);
  });

  test("a POST in flight answers busy until its response head has arrived", async () => {
    const network = pendingFetch();
    const page = await loadedPage({ beforeScript: (w) => (w.fetch = network.fetch) });
    const result = page.window.fetch("/api/documents", { method: "POST", body: "{}" });
    page.requestClose();
    assert.equal(page.lastAnswer(), "busy");

    const response = { status: 201 };
    network.calls[0].resolve(response);
    assert.equal(await result, response);
    page.requestClose();
    assert.equal(page.lastAnswer(), "allow");
  });

  test("a failed or throwing write request no longer counts, and its failure is passed on", async () => {
    const failure = new TypeError("Load failed");
    const network = pendingFetch();
    let throwNext = false;
    const page = await loadedPage({
      beforeScript: (w) =>
        (w.fetch = (input, options) => {
          if (throwNext) {
            throw failure;
          }
          return network.fetch(input, options);
        }),
    });
    const rejected = page.window.fetch("/api/pending", { method: "DELETE" });
    network.calls[0].reject(failure);
    await assert.rejects(rejected, (error) => error === failure);

    throwNext = true;
    assert.throws(() => page.window.fetch("/api/pending", { method: "PUT" }), (error) => error === failure);

    page.requestClose();
    assert.equal(page.lastAnswer(), "allow");
  });

  const methods = [
    { name: "lower-case post in the options", args: ["/x", { method: "post" }], counts: true },
    { name: "lower-case get in the options", args: ["/x", { method: "get" }], counts: false },
    { name: "no method at all", args: ["/x"], counts: false },
    { name: "HEAD", args: ["/x", { method: "HEAD" }], counts: false },
    { name: "options", args: ["/x", { method: "options" }], counts: false },
    { name: "patch", args: ["/x", { method: "patch" }], counts: true },
    { name: "a POST request object without options", args: [{ url: "/x", method: "POST" }], counts: true },
    { name: "options override the request object", args: [{ url: "/x", method: "POST" }, { method: "GET" }], counts: false },
    { name: "an empty method in the options falls back to the request", args: [{ method: "put" }, { method: "" }], counts: true },
  ];
  for (const { name, args, counts } of methods) {
    test(`method classification: ${name}`, async () => {
      const network = pendingFetch();
      const page = await loadedPage({ beforeScript: (w) => (w.fetch = network.fetch) });
      page.window.fetch(...args);
      assert.deepEqual([network.calls[0].input, network.calls[0].options], [args[0], args[1]]);
      page.requestClose();
      assert.equal(page.lastAnswer(), counts ? "busy" : "allow");
    });
  }

  test("the first busy module answers busy; later modules, the draft and beforeunload are left alone", async () => {
    const asked = [];
    let beforeUnload = 0;
    const page = await loadedPage();
    const w = page.window;
    for (const name of MODULES) {
      w[name] = { isBusy: () => (asked.push(name), name === "MurelPending") };
    }
    w.MurelAssistant.captureDraft = () => asked.push("draft");
    w.addEventListener("beforeunload", () => beforeUnload++);
    page.requestClose();
    assert.equal(page.lastAnswer(), "busy");
    assert.deepEqual(asked, MODULES.slice(0, MODULES.indexOf("MurelPending") + 1));
    assert.equal(beforeUnload, 0);
    assert.deepEqual(page.confirms, []);
  });

  test("workspaceBusy answers busy only when it is a function returning a truthy value", async () => {
    const page = await loadedPage();
    page.window.workspaceBusy = true;
    page.requestClose();
    assert.equal(page.lastAnswer(), "allow");
    page.window.workspaceBusy = () => 1;
    page.requestClose();
    assert.equal(page.lastAnswer(), "busy");
  });
});

describe("requestClose on a page at rest", () => {
  test("a quiet page answers allow without a question", async () => {
    const page = await loadedPage();
    page.requestClose();
    assert.deepEqual(page.navigations, [`murel-desktop://close/${NONCE}/allow`]);
    assert.deepEqual(page.confirms, []);
  });

  test("the draft is captured before beforeunload, which is a plain cancelable event", async () => {
    const page = await loadedPage();
    const seen = [];
    page.window.MurelAssistant = { captureDraft: () => seen.push("draft") };
    page.window.addEventListener("beforeunload", (event) =>
      seen.push([event.constructor.name, event.cancelable])
    );
    page.requestClose();
    assert.deepEqual(seen, ["draft", ["Event", true]]);
    assert.equal(page.lastAnswer(), "allow");
  });

  for (const confirmed of [true, false]) {
    test(`a cancelled beforeunload asks once and skips the modules (user ${confirmed ? "confirms" : "declines"})`, async () => {
      const page = await loadedPage();
      let unsavedAsked = false;
      page.window.MurelDocuments = { hasUnsavedContent: () => (unsavedAsked = true) };
      page.window.addEventListener("beforeunload", (event) => event.preventDefault());
      page.answerConfirm(confirmed);
      page.requestClose();
      assert.deepEqual(page.confirms, [QUESTION]);
      assert.equal(unsavedAsked, false);
      assert.equal(page.lastAnswer(), confirmed ? "allow" : "cancel");
    });
  }

  test("unsaved content in a module asks, stopping at the first module that has some", async () => {
    const page = await loadedPage();
    const asked = [];
    for (const name of MODULES) {
      page.window[name] = { hasUnsavedContent: () => (asked.push(name), name === "MurelTax" ? "yes" : 0) };
    }
    page.answerConfirm(false);
    page.requestClose();
    assert.deepEqual(asked, MODULES.slice(0, MODULES.indexOf("MurelTax") + 1));
    assert.deepEqual(page.confirms, [QUESTION]);
    assert.equal(page.lastAnswer(), "cancel");
  });

  const faults = [
    ["an isBusy that is not callable", (w) => (w.MurelImports = { isBusy: 1 })],
    ["an isBusy that throws", (w) => (w.MurelBooks = { isBusy: () => { throw new Error("x"); } })],
    ["a captureDraft that is not callable", (w) => (w.MurelAssistant = { captureDraft: "draft" })],
    ["a hasUnsavedContent that throws", (w) => (w.MurelChart = { hasUnsavedContent: () => { throw 1; } })],
    ["a confirm that throws", (w) => {
      w.addEventListener("beforeunload", (e) => e.preventDefault());
      w.confirm = () => { throw new Error("no dialog"); };
    }],
  ];
  for (const [name, arrange] of faults) {
    test(`${name} answers cancel`, async () => {
      const page = await loadedPage();
      arrange(page.window);
      page.requestClose();
      assert.equal(page.lastAnswer(), "cancel");
    });
  }

  test("a throwing beforeunload listener does not decide; only cancellation counts", async () => {
    const page = await loadedPage();
    page.window.addEventListener("beforeunload", () => {
      throw new Error("listener");
    });
    page.requestClose();
    assert.equal(page.lastAnswer(), "allow");
    assert.equal(page.errors.length, 1);
  });
});

describe("close nonce", () => {
  const malformed = [
    ["42 characters", NONCE.slice(1)],
    ["44 characters", NONCE + "A"],
    ["a plus sign", "+" + NONCE.slice(1)],
    ["a slash", NONCE.slice(0, 42) + "/"],
    ["padding", NONCE.slice(0, 42) + "="],
    ["a line feed after it", NONCE + "\n"],
    ["a non-ASCII letter", "á" + NONCE.slice(1)],
    ["a number", 12345],
  ];
  for (const [name, nonce] of malformed) {
    test(`a nonce with ${name} produces no navigation`, async () => {
      const page = await loadedPage();
      page.requestClose(nonce);
      assert.deepEqual(page.navigations, []);
    });
  }
});

describe("showUpdate", () => {
  function updateButton(window) {
    return window.document.querySelectorAll("#murel-desktop-update");
  }

  test("adds one button with its look and icon, however often it is called", async () => {
    const page = await loadedPage({ html: "<main>Murel</main><footer></footer>" });
    const w = page.window;
    w.eval(showUpdateCall());
    w.eval(showUpdateCall());
    w.MurelDesktop.showUpdate();
    const buttons = updateButton(w);
    assert.equal(buttons.length, 1);
    const button = buttons[0];
    assert.equal(w.document.body.lastElementChild, button);
    assert.equal(button.type, "button");
    const label = "Atualização pronta. Abrir opções para reiniciar e atualizar a Murel.";
    assert.equal(button.title, label);
    assert.equal(button.getAttribute("aria-label"), label);
    const style = {
      position: "fixed", bottom: "16px", right: "16px", zIndex: "10000", width: "40px", height: "40px",
      minWidth: "40px", minHeight: "40px", padding: "0px", borderRadius: "50%", cursor: "pointer",
      display: "grid",
    };
    for (const [property, value] of Object.entries(style)) {
      assert.equal(button.style[property], value, property);
    }
    assert.match(button.getAttribute("style"), /background: (#2f80ed|rgb\(47, 128, 237\))/);
    assert.match(button.getAttribute("style"), /box-shadow: 0 2px 8px #0003/);

    const icon = button.firstElementChild;
    assert.equal(icon.namespaceURI, "http://www.w3.org/2000/svg");
    assert.equal(icon.localName, "svg");
    assert.deepEqual(
      Object.fromEntries([...icon.attributes].map((a) => [a.name, a.value])),
      {
        viewBox: "0 0 24 24", width: "20", height: "20", fill: "none", stroke: "currentColor",
        "stroke-width": "1.8", "stroke-linecap": "round", "stroke-linejoin": "round",
        "aria-hidden": "true", focusable: "false",
      }
    );
    assert.equal(icon.children.length, 1);
    assert.equal(icon.firstElementChild.namespaceURI, "http://www.w3.org/2000/svg");
    assert.equal(icon.firstElementChild.getAttribute("d"), "M12 3v12m-4-4 4 4 4-4M5 15v5h14v-5");
  });

  test("shows a focus outline, and a click asks for the update link", async () => {
    const page = await loadedPage();
    page.window.MurelDesktop.showUpdate();
    const [button] = updateButton(page.window);
    button.focus();
    assert.equal(button.style.outline, "3px solid #a8cfff");
    assert.equal(button.style.outlineOffset, "3px");
    button.blur();
    assert.equal(button.style.outline, "");
    assert.equal(button.style.outlineOffset, "");
    button.click();
    assert.deepEqual(page.navigations, ["murel-desktop://updates"]);
  });

  test("called before the body exists, it adds the button once the document is parsed", async () => {
    let bodyAtCall;
    const page = workspacePage({
      html: "<p>Murel</p>",
      atStart(window) {
        bodyAtCall = window.document.body;
        window.MurelDesktop.showUpdate();
        window.MurelDesktop.showUpdate();
      },
    });
    await page.loaded();
    assert.equal(bodyAtCall, null);
    assert.equal(updateButton(page.window).length, 1);
  });
});

describe("MurelDesktop", () => {
  test("cannot be replaced, deleted or changed by the page", async () => {
    const page = await loadedPage();
    const w = page.window;
    const original = w.MurelDesktop;
    const descriptor = Object.getOwnPropertyDescriptor(w, "MurelDesktop");
    assert.deepEqual(
      [descriptor.writable, descriptor.enumerable, descriptor.configurable],
      [false, false, false]
    );
    assert.deepEqual(Object.keys(original).sort(), ["requestClose", "showUpdate"]);
    const attempts = [
      "window.MurelDesktop = {}",
      "window.MurelDesktop.requestClose = function () {}",
      "window.MurelDesktop.extra = 1",
      "delete window.MurelDesktop.showUpdate",
      "Object.defineProperty(window, 'MurelDesktop', { value: 1 })",
    ];
    for (const attempt of attempts) {
      assert.throws(() => w.eval(`"use strict"; ${attempt};`), w.TypeError, attempt);
    }
    // Deleting a global through the test's script context does not throw as a page's would; its
    // effect is what counts.
    w.eval("window.MurelDesktop = {}; window.MurelDesktop.showUpdate = null; delete window.MurelDesktop;");
    assert.equal(w.MurelDesktop, original);
    assert.equal(typeof w.MurelDesktop.showUpdate, "function");
  });

  test("a second run of the script keeps the first counter and wrapper", async () => {
    const network = pendingFetch();
    const page = await loadedPage({ beforeScript: (w) => (w.fetch = network.fetch) });
    const w = page.window;
    const wrapper = w.fetch;
    w.fetch("/api/books", { method: "POST" });
    w.eval(SCRIPT);
    w.eval(SCRIPT);
    assert.equal(w.fetch, wrapper);
    page.requestClose();
    assert.equal(page.lastAnswer(), "busy");
    network.calls[0].resolve({});
    await settle();
    page.requestClose();
    assert.equal(page.lastAnswer(), "allow");
  });

  test("without a fetch function the script installs no wrapper and still answers", async () => {
    const page = await loadedPage({ beforeScript: (w) => (w.fetch = undefined) });
    assert.equal(page.window.fetch, undefined);
    page.requestClose();
    assert.equal(page.lastAnswer(), "allow");
  });
});
