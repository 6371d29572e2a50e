"""A newer release for the update cases, made and signed by the release tool with the test key from the
install component of the newer observed build, in the folder layout the fake web application serves:
<folder>/latest.json and <folder>/<release>."""
import base64
import contextlib
import hashlib
import json
import os
import shutil
import subprocess

import e2e

VERSION = "0.3.2"
NEWER_COMPONENT = "observed_program_next"  # the observed build that reports VERSION
BASE_URL = "https://localhost:47443/releases"  # the test program's origin, where the feed lies too


def make(tool, build_dir, key, folder):
    """Runs the release tool on the build folder; the path of the signed release it wrote into `folder`."""
    out = e2e.run([tool, "--build-dir", build_dir, "--component", NEWER_COMPONENT, "--version", VERSION,
                   "--secret-key", key, "--base-url", BASE_URL, "--out", folder], timeout=120).split()
    return out[0]


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def behind_redirects(folder, name, count):
    """Serves <folder>/<name> behind `count` redirects: its address answers with a 302 to a first hop, each
    hop with a 302 to the next (relative after the first), the last to a copy of the file."""
    hops = [name] + [f"{name}.hop{i}" for i in range(1, count)]
    shutil.copy(os.path.join(folder, name), os.path.join(folder, name + ".behind"))
    for i, hop in enumerate(hops):
        following = hops[i + 1] if i + 1 < len(hops) else name + ".behind"
        with open(os.path.join(folder, hop + ".redirect"), "w") as f:
            f.write(f"{BASE_URL}/{following}" if i == 0 else following)


def resign(release, key, comment):
    """Signs the release again with the test key and another trusted comment, and puts that signature into
    the feed beside it."""
    folder = os.path.dirname(release)
    subprocess.run(["minisign", "-S", "-s", key, "-m", release, "-x", release + ".minisig", "-t", comment],
                   check=True, capture_output=True, timeout=60)
    with open(release + ".minisig", "rb") as f:
        signature = base64.b64encode(f.read()).decode()
    feed_path = os.path.join(folder, "latest.json")
    with open(feed_path) as f:
        feed = json.load(f)
    feed["signature"] = signature
    with open(feed_path, "w") as f:
        json.dump(feed, f)


@contextlib.contextmanager
def unwritable(folder):
    """The folder cannot take a new file while inside: immutable for root (to whom every mode is
    writable), read-only for anyone else."""
    if os.geteuid() == 0:
        subprocess.run(["chattr", "+i", folder], check=True, timeout=30)
    else:
        os.chmod(folder, 0o555)
    try:
        yield
    finally:
        if os.geteuid() == 0:
            subprocess.run(["chattr", "-i", folder], check=True, timeout=30)
        else:
            os.chmod(folder, 0o755)
