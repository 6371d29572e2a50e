// Event listening: the shell keeps the registry per webview and delivers each event once per page
// through window.__shellDispatch({event, payload}); the page calls every handler it holds for it.

export function createEvents(invoke) {
  let nextHandlerId = 1;
  // event name -> array of { handlerId, eventId, handler }
  const listeners = new Map();

  function entriesOf(event) {
    let entries = listeners.get(event);
    if (!entries) {
      entries = [];
      listeners.set(event, entries);
    }
    return entries;
  }

  function remove(event, entry) {
    const entries = listeners.get(event);
    const index = entries ? entries.indexOf(entry) : -1;
    if (index >= 0) {
      entries.splice(index, 1);
    }
  }

  async function unlisten(event, eventId) {
    const entries = listeners.get(event) ?? [];
    const entry = entries.find((candidate) => candidate.eventId === eventId);
    if (entry) {
      remove(event, entry);
    }
    await invoke("plugin:event|unlisten", { event, eventId });
  }

  // Resolves with a function that stops listening once the shell has confirmed the registration.
  // The handler is held from the start, so an event the shell sends before its answer reaches the
  // page is not lost.
  async function listen(event, handler) {
    const entry = { handlerId: nextHandlerId++, eventId: undefined, handler };
    entriesOf(event).push(entry);
    try {
      entry.eventId = await invoke("plugin:event|listen", {
        event,
        target: { kind: "Any" },
        handler: entry.handlerId,
      });
    } catch (failure) {
      remove(event, entry);
      throw failure;
    }
    return () => unlisten(event, entry.eventId);
  }

  function dispatch(message) {
    const { event, payload } = message ?? {};
    for (const entry of [...(listeners.get(event) ?? [])]) {
      try {
        entry.handler({ event, id: entry.eventId, payload });
      } catch {
        // One failing handler must not keep the event from the others.
      }
    }
  }

  return { listen, unlisten, dispatch };
}
