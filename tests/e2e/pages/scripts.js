// Runs before anything else of the page: the added script must already have run here, once.
report('main-first-script', window.__initRuns ?? null);
