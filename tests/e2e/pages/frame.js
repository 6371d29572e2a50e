report('frame-first-script', window.__initRuns ?? null);
