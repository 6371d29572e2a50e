// The page's update flow: guards the three steps of an installation.
// States: "idle" -> "ready" (an update was downloaded) -> "installing"; a failed installation goes
// back to "ready". Nothing leads back to "idle".

export class UpdateFlow {
  constructor({ prepare, install, restart, changed }) {
    this.prepare = prepare;
    this.install = install;
    this.restart = restart;
    this.changed = changed ?? (() => {});
    this.state = "idle";
  }

  set(state) {
    this.state = state;
    this.changed(state);
  }

  ready() {
    this.set("ready");
  }

  async apply() {
    if (this.state !== "ready") {
      return;
    }
    this.set("installing");
    try {
      await this.prepare();
      await this.install();
      await this.restart();
    } catch (failure) {
      this.set("ready");
      throw failure;
    }
  }
}
