"""The product program built with other values of its cache variables MUREL_WEB_ORIGIN,
MUREL_UPDATE_ENDPOINT and MUREL_UPDATE_PUBKEY (packaging.configured_product_build) uses each of them:

- the origin: the session stored under that origin as its credential-store account is checked at that
  origin (the web application answers that it is no longer valid, so the program removes the entry);
- the endpoint: the update feed is asked for at that host and path with the placeholders filled in;
- the key: a release signed with the matching secret key (a small script) passes verification and is
  installed over the program, and the restart runs it.

    configured_product.py <program> <origin> <endpoint> <secret key>
"""
import base64
import json
import os
import platform
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import e2e  # noqa: E402
import keyring  # noqa: E402
import webapp  # noqa: E402

VERSION = "0.3.2"


def port_of(address):
    return int(address.split("//", 1)[1].split("/", 1)[0].rsplit(":", 1)[1])


def make_release(folder, key, endpoint_origin, marker):
    """A signed release that only reports that it ran, and its feed, as the fake web application serves
    them; the release's path."""
    name = f"murel-desktop-{VERSION}-linux-{platform.machine()}"
    release = os.path.join(folder, name)
    with open(release, "w") as f:
        f.write(f'#!/bin/sh\nprintf "%s\\n" "$0" > "{marker}"\n')
    os.chmod(release, 0o755)
    e2e.run(["minisign", "-S", "-s", key, "-m", release, "-x", release + ".minisig",
             "-t", f"version:{VERSION} file:{name}"])
    with open(release + ".minisig", "rb") as f:
        signature = base64.b64encode(f.read()).decode()
    with open(os.path.join(folder, "latest.json"), "w") as f:
        json.dump({"version": VERSION, "url": f"{endpoint_origin}/releases/{name}", "signature": signature}, f)
    return release


def unfocus():
    """Takes the keyboard focus from every window, so that the next focus is a new one."""
    root = e2e.run(["xdotool", "search", "--maxdepth", "0", "--name", ""]).split()[0]
    e2e.run(["xdotool", "windowfocus", root])


def case(session):
    program_built, origin, endpoint, key = sys.argv[1:5]
    folder = os.path.join(session.root, "program")
    os.makedirs(folder)
    program = os.path.join(folder, "murel-desktop")
    shutil.copy2(program_built, program)
    releases = os.path.join(session.root, "releases")
    os.makedirs(releases)
    marker = os.path.join(session.root, "release-ran")
    endpoint_origin = endpoint.split("/stable/", 1)[0]
    release = make_release(releases, key, endpoint_origin, marker)

    keyring.start(session.env)
    # The update client trusts the system's store, which names the test CA here.
    session.env["SSL_CERT_FILE"] = os.path.join(webapp.certs_dir(session.env), "ca.pem")
    with webapp.FakeWebApp(session.env, port=port_of(origin)) as web, \
            webapp.FakeWebApp(session.env, releases_dir=releases, port=port_of(endpoint)) as updates:
        e2e.check(web.origin == origin and updates.origin == endpoint_origin, "the servers' origins")
        token = web.issue_token()
        keyring.store(session.env, origin, token)
        web.switch(revoke=True)
        running = session.start([program])

        check = web.wait_for_request(lambda r: r["path"] == "/api/session")
        e2e.check("https://" + check["headers"].get("host", "") == origin, f"Host {check['headers'].get('host')!r}")
        e2e.check(check["cookies"].get("murel_session") == token, "the session check did not send the token")
        e2e.check(e2e.poll(lambda: keyring.lookup(session.env, origin) is None),
                  "the refused session stayed in the credential store")

        feed = updates.wait_for_request(lambda r: r["path"].endswith("/latest.json"))
        e2e.check(feed["path"] == f"/stable/linux/{platform.machine()}/latest.json", feed["path"])
        updates.wait_for_request(lambda r: r["path"] == "/releases/" + os.path.basename(release))

        # Once the release is verified, the control window's page gives its install button the focus
        # whenever the window gains it; Return presses it. Before that, Return presses nothing.
        window = e2e.find_window(running.pid, "Murel")
        deadline = time.monotonic() + e2e.WAIT
        while not os.path.exists(marker) and time.monotonic() < deadline:
            unfocus()
            e2e.press(window, "Return")
            e2e.poll(lambda: os.path.exists(marker), timeout=2)
        e2e.check(e2e.wait_for_file_line(marker) == program, "the restart did not run the installed release")
        with open(program, "rb") as a, open(release, "rb") as b:
            e2e.check(a.read() == b.read(), "the program's path does not hold the release")


e2e.main(case)
