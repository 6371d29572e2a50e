"""The update road as a user sees it, with the program run from a copy in a temporary folder: a loopback
HTTPS feed offers a newer release signed with the test key; the control page shows the progress bar
and "Versão 0.3.2 pronta"; "Reiniciar e atualizar" (no workspace window is open) replaces the program,
which restarts and shows the new version. The same with a tampered download: refused, the old program
untouched and running.

    program_update.py <observed program> <newer observed program> <release tool> <secret key> <certs dir>
"""
import hashlib
import http.server
import json
import os
import shutil
import ssl
import sys
import threading

import e2e

PORT = 47443  # the test program's update endpoint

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


class Feed:
    """An HTTPS server on the test endpoint's port serving the release folder, with the test certificates."""

    def __init__(self, folder, certs):
        handler = lambda *a, **k: http.server.SimpleHTTPRequestHandler(*a, directory=folder, **k)
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", PORT), handler)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(os.path.join(certs, "server.pem"), os.path.join(certs, "server.key"))
        self.server.socket = context.wrap_socket(self.server.socket, server_side=True)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def stop(self):
        self.server.shutdown()
        self.server.server_close()


RELEASE = "murel-desktop-0.3.2-linux-x86_64"


def newer_release_dir(session):
    return os.path.join(session.root, "releases", "releases")


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def make_release(session, tool, newer, key, tamper):
    releases = os.path.join(session.root, "releases")
    feed_dir = os.path.join(releases, "stable", "linux", "x86_64")
    os.makedirs(feed_dir)
    out = e2e.run([tool, "--program", newer, "--version", "0.3.2", "--secret-key", key,
                   "--base-url", f"https://localhost:{PORT}/releases", "--out", os.path.join(releases, "releases")],
                  timeout=120).split()
    release, feed = out[0], out[1]
    shutil.move(feed, os.path.join(feed_dir, "latest.json"))
    if tamper:
        with open(release, "r+b") as f:
            f.seek(os.path.getsize(release) // 2)
            byte = f.read(1)
            f.seek(-1, os.SEEK_CUR)
            f.write(bytes([byte[0] ^ 1]))
    return releases


def one_road(session, tamper):
    program_src, newer, tool, key, certs = sys.argv[1:6]
    folder = os.path.join(session.root, "installed")
    os.makedirs(folder)
    program_path = os.path.join(folder, "murel-desktop")
    shutil.copy2(program_src, program_path)
    before = digest(program_path)
    feed = Feed(make_release(session, tool, newer, key, tamper), certs)
    # The update client trusts the system's certificate store: here, the test CA.
    session.env["SSL_CERT_FILE"] = os.path.join(certs, "ca.pem")
    session.env["SSL_CERT_DIR"] = "/nonexistent"
    try:
        program = session.start([program_path, PROBE])
        probe = json.loads(program.find(r'^PAGE control (.*"event":"probe".*)$', timeout=90).group(1))
        e2e.check(probe["sawProgress"], probe)
        if tamper:
            e2e.check(probe["status"] == "Não foi possível preparar a atualização. Você pode continuar usando a Murel.",
                      probe)
            e2e.check(probe["error"].startswith("A atualização foi recusada"), probe)
            e2e.check(not probe["install"], probe)
        else:
            e2e.check(probe["status"] == "Versão 0.3.2 pronta. Reinicie quando terminar seu trabalho.", probe)
            e2e.check(probe["install"], probe)
            e2e.check(probe["version"] == "Murel 0.3.1", probe)
            # The same process, restarted from the replaced file, reports again.
            after = json.loads(program.expect(r'^PAGE control (.*"event":"probe".*)$', timeout=90).group(1))
            e2e.check(after["version"] == "Murel 0.3.2", after)
            e2e.check(after["status"] == "Você está usando a versão mais recente.", after)
            e2e.check(digest(program_path) == digest(os.path.join(newer_release_dir(session), RELEASE)),
                      "the installed program is not the release")
            e2e.check(os.stat(program_path).st_mode & 0o777 == 0o755, "mode")
            e2e.check(os.listdir(folder) == ["murel-desktop"], os.listdir(folder))
            before = digest(program_path)
        e2e.check(digest(program_path) == before, "the program was changed before an install")
        e2e.check(program.running(), "the program stopped")
        e2e.wm_delete(e2e.find_window(program.pid, "Murel"))
        e2e.check(program.wait() == 0, "exit status")
        cache = os.path.join(session.env["XDG_CACHE_HOME"], "org.murel.desktop", "updates")
        e2e.check(not os.path.isdir(cache) or not os.listdir(cache), "files left in the cache folder")
    finally:
        feed.stop()


def case(session):
    one_road(session, tamper=os.environ.get("E2E_TAMPER") == "1")


e2e.main(case)
