// Command invocation over the shell's IPC endpoint.

const ENDPOINT = "ipc://localhost/";

function parse(text) {
  try {
    return JSON.parse(text);
  } catch {
    return text;
  }
}

// Returns invoke(cmd, args): POSTs the arguments as JSON text (never a Blob, which the engine cannot
// hand to the shell) and resolves with the parsed answer on status 200; rejects with the parsed
// answer on any other status, and with the fetch failure when no answer arrives.
export function createInvoke(fetch) {
  return async function invoke(cmd, args) {
    const response = await fetch(ENDPOINT + encodeURIComponent(cmd), {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify(args ?? {}),
    });
    const value = parse(await response.text());
    if (response.status !== 200) {
      throw value;
    }
    return value;
  };
}
