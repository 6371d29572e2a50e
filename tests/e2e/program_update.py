"""The update road as a user sees it, without a workspace window: the fake web application serves the
feed and a newer release, made by the release tool from the newer observed build's install and signed
with the test key; the control page shows the progress bar and "Versão 0.3.2 pronta"; "Reiniciar e
atualizar" replaces the program, which restarts and shows the new version.

  E2E_PLACE=copy (default): the program runs from a copy in a temporary folder.
  E2E_PLACE=prefix: the program is installed with `cmake --install` into a temporary prefix (the
    observed build's component in place of the product program) and started from <prefix>/bin; the
    update replaces that installed program and keeps its mode, which the case sets to 0750 first.
  E2E_TAMPER=1: the release is tampered with after signing: refused, the old program untouched and
    running.
  E2E_TAMPER=arch: the release is signed again, validly, for the file name of another architecture:
    refused in the same way.
  E2E_REDIRECTS=<n>: the feed and the release are each served behind n https redirects: installed.
  E2E_PLACE=unwritable: the program's folder cannot take a new file: the download fails at once with
    the install's text, before the release is asked for.

    program_update.py <observed program> <cmake> <build folder> <release tool> <secret key>
"""
import json
import os
import shutil
import subprocess
import sys

import e2e
import update_release
import webapp

# Reports, once the update part has settled, what it shows.
PROBE = """
const settled = ['', 'Buscando atualiza\\u00e7\\u00e3o\\u2026'];
let sawProgress = false;
const timer = setInterval(() => {
  const status = document.getElementById('update-status').textContent;
  if (!document.getElementById('progress').hidden) sawProgress = true;
  if (settled.includes(status) || status.startsWith('Baixando')) return;
  clearInterval(timer);
  const install = document.getElementById('install');
  __observe('probe', {status, sawProgress, error: document.getElementById('error').textContent,
                      install: !install.hidden, version: document.getElementById('version').textContent});
  // A ready update is installed at once: "Reiniciar e atualizar".
  if (!install.hidden) setTimeout(() => install.click(), 100);
}, 20);
"""


def place_program(session, program_src, cmake, build_dir, place):
    """The path the program runs from and the mode it is expected to keep."""
    if place == "prefix":
        prefix = os.path.join(session.root, "prefix")
        path = os.path.join(prefix, "bin", "murel-desktop")
        for component in [[], ["--component", "observed_program"]]:
            # The product program goes first, so that the observed build's copy is never skipped as
            # "up to date" when the product was linked after it.
            if component and os.path.exists(path):
                os.remove(path)
            subprocess.run([cmake, "--install", build_dir, "--prefix", prefix, *component], check=True,
                           capture_output=True, timeout=e2e.WAIT)
        os.chmod(path, 0o750)
        return path, 0o750
    folder = os.path.join(session.root, "installed")
    os.makedirs(folder)
    path = os.path.join(folder, "murel-desktop")
    shutil.copy2(program_src, path)
    return path, 0o755


def tamper_with(path):
    with open(path, "r+b") as f:
        f.seek(os.path.getsize(path) // 2)
        byte = f.read(1)
        f.seek(-1, os.SEEK_CUR)
        f.write(bytes([byte[0] ^ 1]))


def case(session):
    program_src, cmake, build_dir, tool, key = sys.argv[1:6]
    place = os.environ.get("E2E_PLACE", "copy")
    tamper = os.environ.get("E2E_TAMPER", "")
    redirects = int(os.environ.get("E2E_REDIRECTS", "0"))
    program_path, mode = place_program(session, program_src, cmake, build_dir, place)
    folder = os.path.dirname(program_path)
    before = update_release.digest(program_path)
    releases = os.path.join(session.root, "releases")
    release = update_release.make(tool, build_dir, key, releases)
    if tamper == "1":
        tamper_with(release)
    elif tamper == "arch":
        other = "aarch64" if os.uname().machine != "aarch64" else "x86_64"
        version = update_release.VERSION
        update_release.resign(release, key, f"version:{version} file:murel-desktop-{version}-linux-{other}")
    if redirects:
        update_release.behind_redirects(releases, "latest.json", redirects)
        update_release.behind_redirects(releases, os.path.basename(release), redirects)
    # The update client trusts the system's certificate store: here, the test CA.
    session.env["SSL_CERT_FILE"] = os.path.join(webapp.certs_dir(session.env), "ca.pem")
    session.env["SSL_CERT_DIR"] = "/nonexistent"
    with webapp.FakeWebApp(session.env, releases_dir=releases) as web:
        if place == "unwritable":
            with update_release.unwritable(folder):
                program = session.start([program_path, PROBE])
                probe = json.loads(program.find(r'^PAGE control (.*"event":"probe".*)$', timeout=90).group(1))
            e2e.check(probe["status"] == "Não foi possível preparar a atualização. Você pode continuar usando a Murel.",
                      probe)
            e2e.check(probe["error"] == f"Não foi possível instalar a atualização: a pasta {folder} não permite "
                      "gravar o novo programa.", probe)
            e2e.check(not probe["install"], probe)
            asked = [r["path"] for r in web.requests()]
            e2e.check("/stable/linux/x86_64/latest.json" in asked, asked)
            e2e.check(not any(path.startswith("/releases/") for path in asked), asked)
            tamper = "unwritable"
        else:
            program = session.start([program_path, PROBE])
            probe = json.loads(program.find(r'^PAGE control (.*"event":"probe".*)$', timeout=90).group(1))
            e2e.check(probe["sawProgress"], probe)
        if tamper == "unwritable":
            pass
        elif tamper:
            e2e.check(probe["status"] == "Não foi possível preparar a atualização. Você pode continuar usando a Murel.",
                      probe)
            refusal = ("A atualização foi recusada: a assinatura não é do arquivo desta versão para este sistema e "
                       "arquitetura." if tamper == "arch" else "A atualização foi recusada")
            e2e.check(probe["error"].startswith(refusal), probe)
            e2e.check(not probe["install"], probe)
        else:
            e2e.check(probe["status"] == f"Versão {update_release.VERSION} pronta. Reinicie quando terminar seu trabalho.", probe)
            e2e.check(probe["install"], probe)
            e2e.check(probe["version"] == "Murel " + e2e.app_version(), probe)
            # The same process, restarted from the replaced file, reports again.
            after = json.loads(program.expect(r'^PAGE control (.*"event":"probe".*)$', timeout=90).group(1))
            e2e.check(after["version"] == "Murel " + update_release.VERSION, after)
            e2e.check(after["status"] == "Você está usando a versão mais recente.", after)
            e2e.check(update_release.digest(program_path) == update_release.digest(release),
                      "the installed program is not the release")
            e2e.check(os.stat(program_path).st_mode & 0o7777 == mode, oct(os.stat(program_path).st_mode))
            e2e.check(os.path.realpath(f"/proc/{program.pid}/exe") == program_path,
                      "the restarted process does not run the program at its path")
            before = update_release.digest(program_path)
            if redirects:
                asked = [r["path"] for r in web.requests()]
                for served in ["latest.json", os.path.basename(release)]:
                    e2e.check(f"/releases/{served}.behind" in asked, asked)
        e2e.check(os.listdir(folder) == ["murel-desktop"], os.listdir(folder))
        e2e.check(update_release.digest(program_path) == before, "the program was changed before an install")
        e2e.check(program.running(), "the program stopped")
        e2e.wm_delete(e2e.find_window(program.pid, "Murel"))
        e2e.check(program.wait() == 0, "exit status")
        cache = os.path.join(session.env["XDG_CACHE_HOME"], "org.murel.desktop", "updates")
        e2e.check(not os.path.isdir(cache) or not os.listdir(cache), "files left in the cache folder")


e2e.main(case)
