// Command invocation over the shell's IPC endpoint.

const ENDPOINT = "ipc://localhost/";

function parse(text) {
  try {
    return JSON.parse(text);
  } catch {
    return text;
  }
}

// The shell takes a command's arguments from this request header, percent-encoded JSON text, and never
// reads the request body.
export const ARGUMENTS_HEADER = "Shell-Arguments";

// Returns invoke(cmd, args): POSTs the arguments as JSON text in the arguments header and resolves with
// the parsed answer on status 200; rejects with the parsed answer on any other status, and with the
// fetch failure when no answer arrives.
export function createInvoke(fetch) {
  return async function invoke(cmd, args) {
    const response = await fetch(ENDPOINT + encodeURIComponent(cmd), {
      method: "POST",
      headers: { [ARGUMENTS_HEADER]: encodeURIComponent(JSON.stringify(args ?? {})) },
    });
    const value = parse(await response.text());
    if (response.status !== 200) {
      throw value;
    }
    return value;
  };
}
