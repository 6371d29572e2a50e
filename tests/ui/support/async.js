// Lets every pending promise reaction run.
export function settle() {
  return new Promise((resolve) => setImmediate(resolve));
}

// Manual timers: nothing fires until the test says so.
export function manualTimers() {
  const pending = [];
  const intervals = [];
  return {
    pending,
    intervals,
    setInterval(fn, ms) {
      intervals.push({ fn, ms });
      return intervals.length;
    },
    // Runs every interval timer once, as its period passing would.
    tick() {
      for (const { fn } of intervals) {
        fn();
      }
    },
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
