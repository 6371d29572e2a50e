// jsdom does not navigate to other documents; it only reports "not implemented". To observe where a
// page script sends the page, the location's navigate step is replaced once, for every jsdom window,
// by one that reports the serialized target on the window's virtual console as a "navigation" event.
import { createRequire } from "node:module";

const require = createRequire(import.meta.url);
const jsdomRequire = createRequire(require.resolve("jsdom"));
const { serializeURL } = jsdomRequire("whatwg-url");
const LocationImpl = jsdomRequire("./jsdom/living/window/Location-impl.js").implementation;

let installed = false;

export function observeNavigations() {
  if (installed) {
    return;
  }
  installed = true;
  LocationImpl.prototype._locationObjectNavigate = function navigate(url) {
    this._relevantDocument._defaultView._virtualConsole.emit("navigation", serializeURL(url));
  };
}

// Collects the navigations reported on `virtualConsole` into an array.
export function recordNavigations(virtualConsole) {
  observeNavigations();
  const navigations = [];
  virtualConsole.on("navigation", (href) => navigations.push(href));
  return navigations;
}
