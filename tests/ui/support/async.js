// Lets every pending promise reaction run.
export function settle() {
  return new Promise((resolve) => setImmediate(resolve));
}

// Manual timers: nothing fires until the test says so.
export function manualTimers() {
  const pending = [];
  return {
    pending,
    setTimeout(fn, ms) {
      pending.push({ fn, ms });
      return pending.length;
    },
    fireAll() {
      const due = pending.splice(0);
      for (const { fn } of due) {
        fn();
      }
      return due.length;
    },
  };
}
