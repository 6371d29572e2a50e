(function () {
  "use strict";

  // The script runs at the start of every document and again in front of every call the shell
  // evaluates; once it has run in a document, later runs must not install a second counter.
  if (window.MurelDesktop) {
    return;
  }

  var writes = 0;
  var modules = [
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
    "MurelBooks"
  ];
  var question =
    "Há alterações ou arquivos selecionados ainda não enviados. Deseja descartá-los e fechar a Murel?";

  // Count the page's write requests in flight: the count falls once the response head has arrived
  // or the request has failed.
  if (typeof window.fetch === "function") {
    var kept = window.fetch.bind(window);
    window.fetch = function (input, options) {
      var method = String((options && options.method) || (input && input.method) || "GET").toUpperCase();
      if (method === "GET" || method === "HEAD" || method === "OPTIONS") {
        return kept(input, options);
      }
      writes += 1;
      var result;
      try {
        result = kept(input, options);
      } catch (error) {
        writes -= 1;
        throw error;
      }
      return Promise.resolve(result).then(
        function (response) {
          writes -= 1;
          return response;
        },
        function (error) {
          writes -= 1;
          throw error;
        }
      );
    };
  }

  // The first module, in table order, whose member `name` answers truthy. A member that is present
  // but not callable throws, which the caller turns into "cancel".
  function anyModule(name) {
    for (var i = 0; i < modules.length; i += 1) {
      var module = window[modules[i]];
      if (module && module[name] !== undefined && module[name] !== null && module[name]()) {
        return true;
      }
    }
    return false;
  }

  function isBusy() {
    if (writes !== 0 || document.readyState !== "complete") {
      return true;
    }
    if (anyModule("isBusy")) {
      return true;
    }
    return typeof window.workspaceBusy === "function" && Boolean(window.workspaceBusy());
  }

  function isDirty() {
    var assistant = window.MurelAssistant;
    if (assistant && assistant.captureDraft !== undefined && assistant.captureDraft !== null) {
      assistant.captureDraft();
    }
    var event = new Event("beforeunload", { cancelable: true });
    window.dispatchEvent(event);
    return event.defaultPrevented || anyModule("hasUnsavedContent");
  }

  function decide() {
    if (isBusy()) {
      return "busy";
    }
    if (!isDirty()) {
      return "allow";
    }
    return window.confirm(question) === true ? "allow" : "cancel";
  }

  function requestClose(nonce) {
    var token = String(nonce);
    if (!/^[A-Za-z0-9_-]{43}$/.test(token)) {
      return;
    }
    var answer = "cancel";
    try {
      answer = decide();
    } catch (error) {
      answer = "cancel";
    }
    window.location.href = "murel-desktop://close/" + token + "/" + answer;
  }

  var buttonStyle = {
    position: "fixed",
    bottom: "16px",
    right: "16px",
    zIndex: "10000",
    width: "40px",
    height: "40px",
    minWidth: "40px",
    minHeight: "40px",
    padding: "0",
    border: "0",
    borderRadius: "50%",
    background: "#2f80ed",
    color: "#fff",
    display: "grid",
    placeItems: "center",
    cursor: "pointer",
    boxShadow: "0 2px 8px #0003"
  };
  var iconAttributes = {
    viewBox: "0 0 24 24",
    width: "20",
    height: "20",
    fill: "none",
    stroke: "currentColor",
    "stroke-width": "1.8",
    "stroke-linecap": "round",
    "stroke-linejoin": "round",
    "aria-hidden": "true",
    focusable: "false"
  };
  var svgNamespace = "http://www.w3.org/2000/svg";

  function showUpdate() {
    if (!document.body) {
      document.addEventListener("DOMContentLoaded", showUpdate, { once: true });
      return;
    }
    if (document.getElementById("murel-desktop-update")) {
      return;
    }
    var button = document.createElement("button");
    var label = "Atualização pronta. Abrir opções para reiniciar e atualizar a Murel.";
    button.id = "murel-desktop-update";
    button.type = "button";
    button.title = label;
    button.setAttribute("aria-label", label);
    Object.keys(buttonStyle).forEach(function (property) {
      button.style[property] = buttonStyle[property];
    });

    var icon = document.createElementNS(svgNamespace, "svg");
    Object.keys(iconAttributes).forEach(function (attribute) {
      icon.setAttribute(attribute, iconAttributes[attribute]);
    });
    var path = document.createElementNS(svgNamespace, "path");
    path.setAttribute("d", "M12 3v12m-4-4 4 4 4-4M5 15v5h14v-5");
    icon.appendChild(path);
    button.appendChild(icon);

    button.addEventListener("focus", function () {
      button.style.outline = "3px solid #a8cfff";
      button.style.outlineOffset = "3px";
    });
    button.addEventListener("blur", function () {
      button.style.outline = "";
      button.style.outlineOffset = "";
    });
    button.addEventListener("click", function () {
      window.location.href = "murel-desktop://updates";
    });
    document.body.appendChild(button);
  }

  Object.defineProperty(window, "MurelDesktop", {
    value: Object.freeze({ requestClose: requestClose, showUpdate: showUpdate }),
    writable: false,
    enumerable: false,
    configurable: false
  });
})();
