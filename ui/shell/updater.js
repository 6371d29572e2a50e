// The update client's page-side calls: check for a newer release, then download, install and close
// the update found. The shell holds the update and its verified download under resource ids.

export function createUpdater(invoke, channels) {
  const closeResource = (rid) => invoke("plugin:resources|close", { rid });

  function updateOf(found) {
    let bytesRid;
    let closed = false;

    // Runs `command` with a progress channel that stays open until the finish notice or a failure.
    async function withProgress(command, onEvent) {
      const channel = channels.open((message) => {
        if (message?.event === "Finished") {
          channel.close();
        }
        onEvent?.(message);
      });
      try {
        return await invoke(command, { rid: found.rid, onEvent: channel });
      } catch (failure) {
        channel.close();
        throw failure;
      }
    }

    return {
      rid: found.rid,
      version: found.version,
      currentVersion: found.currentVersion,
      date: found.date,
      body: found.body,
      async download(onEvent) {
        const rid = await withProgress("plugin:updater|download", onEvent);
        const previous = bytesRid;
        bytesRid = rid;
        if (previous !== undefined) {
          await closeResource(previous);
        }
      },
      async install() {
        await invoke("plugin:updater|install", { updateRid: found.rid, bytesRid: bytesRid ?? null });
      },
      async downloadAndInstall(onEvent) {
        await withProgress("plugin:updater|download_and_install", onEvent);
      },
      // Releases the downloaded data first, then the update itself; only the first call does.
      async close() {
        if (closed) {
          return;
        }
        closed = true;
        if (bytesRid !== undefined) {
          const rid = bytesRid;
          bytesRid = undefined;
          await closeResource(rid);
        }
        await closeResource(found.rid);
      },
    };
  }

  // Resolves with nothing when no newer release is offered, else with the update.
  async function check({ timeout } = {}) {
    const found = await invoke("plugin:updater|check", { timeout });
    return found ? updateOf(found) : undefined;
  }

  return { check };
}
