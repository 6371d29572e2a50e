// Channels: a callback the page hands to a command as an argument, through which the shell sends it
// messages before the command answers. The shell delivers them with window.__shellChannel(id, message).

export function createChannels() {
  let nextId = 1;
  const handlers = new Map();

  function open(onMessage) {
    const id = nextId++;
    handlers.set(id, onMessage);
    return {
      id,
      // How the channel travels in a command's JSON arguments.
      toJSON: () => `__CHANNEL__:${id}`,
      close: () => handlers.delete(id),
    };
  }

  function deliver(id, message) {
    const handler = handlers.get(id);
    if (!handler) {
      return;
    }
    try {
      handler(message);
    } catch {
      // A failing handler must not break the shell's delivery of later messages.
    }
  }

  return { open, deliver };
}
