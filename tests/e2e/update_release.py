"""A newer release for the update cases, made and signed by the release tool with the test key from the
install component of the newer observed build, in the folder layout the fake web application serves:
<folder>/latest.json and <folder>/<release>."""
import hashlib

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
