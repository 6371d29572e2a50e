"""A newer release for the update cases, made and signed by the release tool with the test key, in the
folder layout the fake web application serves: <folder>/latest.json and <folder>/<release>."""
import hashlib

import e2e

VERSION = "0.3.2"
BASE_URL = "https://localhost:47443/releases"  # the test program's origin, where the feed lies too


def make(tool, program, key, folder):
    """Runs the release tool on `program`; the path of the signed release it wrote into `folder`."""
    out = e2e.run([tool, "--program", program, "--version", VERSION, "--secret-key", key,
                   "--base-url", BASE_URL, "--out", folder], timeout=120).split()
    return out[0]


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()
