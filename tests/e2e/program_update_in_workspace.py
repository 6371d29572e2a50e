"""The update road with the workspace window open, the program run from a copy in a temporary folder and
the fake web application serving the feed and a newer release signed with the test key. A stored
session opens the workspace; the control page downloads the release with its progress bar and shows
"Versão 0.3.2 pronta"; the workspace page shows the update button, whose click brings the control window
forward with "Reiniciar e atualizar" focused; pressing Return asks the workspace page.

  allow (default): the page has nothing unsaved and answers "allow"; the workspace window goes, the
    program is replaced, restarts and shows the new version.
  E2E_ANSWER=cancel: the page has an unsaved text and its confirmation is answered "Cancelar": the flow
    returns to "ready" with the refusal's text and "Continuar no aplicativo", the program is untouched;
    a second "Reiniciar e atualizar" asks the page again (the restart mark was cleared), and answering
    "Continuar" there installs the update.
  E2E_ANSWER=unwritable: the program's folder cannot take a new file when "Reiniciar e atualizar" is
    pressed: the install fails at once with its text, before the page is asked, and the workspace window
    stays open; once the folder can take it again, the next press installs the update.

    program_update_in_workspace.py <observed program> <build folder> <release tool> <secret key>
"""
import json
import os
import re
import shutil
import sys
import time

import e2e
import keyring
import update_release
import webapp

# Reports every change of the update part of the control page, where the keyboard focus is, and every
# time the window receives the focus (after the page's own handler of that event has run).
PROBE = """
const el = (id) => document.getElementById(id);
let last = '';
let sawProgress = false;
let windowFocus = 0;
const snapshot = () => {
  if (!el('progress').hidden) sawProgress = true;
  const state = {status: el('update-status').textContent, error: el('error').textContent,
                 install: !el('install').hidden, installEnabled: !el('install').disabled,
                 later: !el('later').hidden, continue: !el('continue').hidden, sawProgress,
                 version: el('version').textContent,
                 focused: document.activeElement ? document.activeElement.id : '', windowFocus};
  const text = JSON.stringify(state);
  if (text === last) return;
  last = text;
  __observe('update', state);
};
new MutationObserver(snapshot).observe(document.body, {subtree: true, childList: true, characterData: true,
                                                       attributes: true});
document.addEventListener('focusin', snapshot);
window.addEventListener('focus', () => { windowFocus++; snapshot(); });
snapshot();
"""

READY = f"Versão {update_release.VERSION} pronta. Reinicie quando terminar seu trabalho."
NOT_DONE = "A atualização não foi concluída. Confira a janela da Murel antes de tentar novamente."
KEPT_OPEN = "A janela continua aberta. Conclua ou preserve suas alterações antes de atualizar."
LATEST = "Você está usando a versão mais recente."
CONTROL_SIZE = (440, 520)
WORKSPACE_SIZE = (1200, 820)


def update_state(program, predicate, timeout=60):
    """The first report of the update part, from now on, for which predicate(state) holds."""
    deadline = time.monotonic() + timeout
    while True:
        line = program.expect(r'^PAGE control (.*"event":"update".*)$', timeout=max(deadline - time.monotonic(), 0.1))
        state = json.loads(line.group(1))
        if predicate(state):
            return state


def visible_windows(pid):
    return e2e.search_windows("--pid", str(pid), name="Murel")


def window_of_size(pid, size, timeout=e2e.WAIT):
    """The visible window of the program with that size (the control and workspace windows differ)."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        for window in visible_windows(pid):
            if e2e.geometry(window, gone_ok=True) == size:
                return window
        time.sleep(0.1)
    e2e.fail(f"no visible window of size {size}")


def new_panel(pid, known, timeout=e2e.WAIT):
    """A visible window of the program that is none of `known`: the page's native confirmation."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        for window in visible_windows(pid):
            if window not in known and "_NET_WM_STATE_MODAL" in e2e.xprop(window, "_NET_WM_STATE", gone_ok=True):
                return window
        time.sleep(0.1)
    e2e.fail("no confirmation panel")


def click_update_button(program, workspace):
    """Clicks the page's update button in the workspace window's lower right corner, as a user would; the
    workspace hands its link to the native side, which brings the control window forward."""
    width, height = e2e.geometry(workspace)
    e2e.run(["xdotool", "mousemove", "--sync", "--window", workspace, str(width - 36), str(height - 36),
             "click", "1"])
    program.expect(r"^NAVIGATION workspace 0 murel-desktop://updates$")


def press_install(program, focused_before):
    """Focuses the control window, whose page then focuses "Reiniciar e atualizar", and presses Return;
    the number of times the window had received the focus after that."""
    control = window_of_size(program.pid, CONTROL_SIZE)
    e2e.run(["xdotool", "windowfocus", "--sync", control])
    state = update_state(program, lambda s: s["windowFocus"] > focused_before)
    e2e.check(state["focused"] == "install" and state["installEnabled"], state)
    e2e.run(["xdotool", "key", "--clearmodifiers", "Return"])
    return control, state["windowFocus"]


def case(session):
    program_src, build_dir, tool, key = sys.argv[1:5]
    answer = os.environ.get("E2E_ANSWER", "allow")
    env = session.env
    folder = os.path.join(session.root, "installed")
    os.makedirs(folder)
    program_path = os.path.join(folder, "murel-desktop")
    shutil.copy2(program_src, program_path)
    before = update_release.digest(program_path)
    releases = os.path.join(session.root, "releases")
    release = update_release.make(tool, build_dir, key, releases)
    # The update client trusts the system's certificate store: here, the test CA.
    env["SSL_CERT_FILE"] = os.path.join(webapp.certs_dir(env), "ca.pem")
    env["SSL_CERT_DIR"] = "/nonexistent"
    keyring.start(env)
    with webapp.FakeWebApp(env, releases_dir=releases) as web:
        keyring.store(env, web.origin, web.issue_token())
        program = session.start([program_path, PROBE])
        ready = update_state(program, lambda s: s["status"] == READY)
        program.find(r"^LOAD workspace finished " + re.escape(web.url("/app")) + "$", timeout=60)
        e2e.check(ready["sawProgress"] and ready["install"] and ready["later"], ready)
        e2e.check(ready["version"] == "Murel " + e2e.app_version(), ready)
        program.find(r"^ANSWER control announce_update 200 null$")
        if answer == "cancel":
            web.wait_for_page_event("load", "desktop")
            web.act(type="rascunho")
            web.wait_for_page_event("dirty", "1")

        workspace = window_of_size(program.pid, WORKSPACE_SIZE)
        click_update_button(program, workspace)
        if answer == "unwritable":
            with update_release.unwritable(folder):
                control, focused = press_install(program, ready["windowFocus"])
                not_writable = f"a pasta {folder} não permite gravar o novo programa."
                program.find(r"^ANSWER control prepare_restart 400 .*" + re.escape(not_writable))
                program.find(r"^ANSWER control cancel_restart 200 null$")
                refused = update_state(program, lambda s: s["status"] == NOT_DONE)
            e2e.check(refused["error"] == "Não foi possível instalar a atualização: " + not_writable
                      and refused["continue"] and refused["install"] and refused["installEnabled"], refused)
            e2e.check(not any("murel-desktop://close/" in line for line in program.lines), "the page was asked")
            e2e.check(window_of_size(program.pid, WORKSPACE_SIZE) == workspace, "the workspace window went")
            e2e.check(update_release.digest(program_path) == before, "the program was changed")
            e2e.run(["xdotool", "windowfocus", "--sync", workspace])  # so that the control window gets it anew
            control, focused = press_install(program, focused)
        else:
            control, focused = press_install(program, ready["windowFocus"])
        update_state(program, lambda s: s["status"] == "Instalando a atualização…" and not s["installEnabled"])

        if answer == "cancel":
            e2e.press(new_panel(program.pid, {control, workspace}), "Return")  # "Cancelar", the default
            # find, not expect: the state reports read meanwhile may have passed the line already.
            program.find(r"^NAVIGATION workspace 0 murel-desktop://close/[A-Za-z0-9_-]{43}/cancel$")
            program.find(r"^ANSWER control prepare_restart 400 .*" + KEPT_OPEN)
            program.find(r"^ANSWER control cancel_restart 200 null$")
            refused = update_state(program, lambda s: s["status"] == NOT_DONE)
            e2e.check(refused["error"] == KEPT_OPEN and refused["continue"] and refused["install"]
                      and refused["installEnabled"] and refused["later"], refused)
            e2e.check(update_release.digest(program_path) == before, "the program was changed after a refusal")
            e2e.check(window_of_size(program.pid, WORKSPACE_SIZE) == workspace, "the workspace window went")
            # Asked again, not refused with "A atualização já está em andamento.": this time "Continuar".
            press_install(program, focused)
            e2e.press(new_panel(program.pid, {control, workspace}), "Tab", "space")
        program.find(r"^NAVIGATION workspace 0 murel-desktop://close/[A-Za-z0-9_-]{43}/allow$")
        program.find(r"^ANSWER control prepare_restart 200 null$")
        program.find(r"^DESTROYED workspace$")
        restarted = len(program.lines)

        # The same process, restarted from the replaced file, opens the workspace again and reports.
        after = update_state(program, lambda s: s["status"] == LATEST, timeout=90)
        e2e.check(after["version"] == "Murel " + update_release.VERSION, after)
        e2e.check(not any("já está em andamento" in line for line in program.lines), "the restart mark stayed")
        e2e.check(update_release.digest(program_path) == update_release.digest(release),
                  "the installed program is not the release")
        e2e.check(os.stat(program_path).st_mode & 0o777 == 0o755, "mode")
        e2e.check(os.listdir(folder) == ["murel-desktop"], os.listdir(folder))
        reopened = r"^LOAD workspace finished " + re.escape(web.url("/app")) + "$"
        if not any(re.search(reopened, line) for line in program.lines[restarted:]):
            program.expect(reopened, timeout=60)

        e2e.wm_delete(window_of_size(program.pid, WORKSPACE_SIZE))
        program.expect(r"^DESTROYED workspace$")
        e2e.wm_delete(window_of_size(program.pid, CONTROL_SIZE))
        e2e.check(program.wait() == 0, "exit status")


e2e.main(case)
