"""The README's removal line takes away everything `cmake --install` put in place, also after the release
tool made releases from the same build folder: the tool's staging installs (of everything, and of one
component) leave the build folder's manifests as the user's install wrote them.

    removal_test.py <cmake> <build folder> <release tool> <secret key> <README.md>
"""
import os
import re
import shlex
import subprocess
import sys
import tempfile

import installed_tree

# What the release tool's staging installs would have overwritten: the manifest of a whole install and
# that of an install of the component that holds the rules without a component of their own.
MANIFESTS = ["install_manifest.txt", "install_manifest_Unspecified.txt"]


def removal_line(readme, build_dir):
    """The README's removal command, for this build folder instead of build/release."""
    with open(readme, encoding="utf-8") as f:
        lines = re.findall(r"^ {4}(xargs .*< )build/release/(install_manifest\.txt)$", f.read(), re.M)
    if len(lines) != 1:
        raise SystemExit(f"FAIL: {readme} has {len(lines)} removal lines, expected one")
    command, manifest = lines[0]
    return command + shlex.quote(os.path.join(build_dir, manifest))


def manifests(build_dir):
    found = {}
    for name in MANIFESTS:
        path = os.path.join(build_dir, name)
        if os.path.exists(path):
            with open(path, "rb") as f:
                found[name] = f.read()
    return found


def files_under(root):
    return sorted(os.path.join(folder, name) for folder, _, names in os.walk(root) for name in names)


def main():
    cmake, build_dir, tool, key, readme = sys.argv[1:6]
    found = []
    with tempfile.TemporaryDirectory(prefix="murel-removal-") as root:
        prefix = os.path.join(root, "a user's $HOME prefix")
        installed_tree.install(cmake, build_dir, prefix)
        installed = files_under(prefix)
        before = manifests(build_dir)

        for component in [[], ["--component", "Unspecified"], []]:
            made = subprocess.run([tool, "--build-dir", build_dir, "--secret-key", key, "--version", "0.9.0",
                                   "--base-url", "https://updates.example/releases", "--out",
                                   os.path.join(root, "out"), *component], capture_output=True, text=True)
            if made.returncode != 0:
                found.append(f"the release tool {component} failed: {made.stderr.strip()}")
        if manifests(build_dir) != before:
            found.append("the release tool changed the build folder's install manifests")

        subprocess.run(["bash", "-c", removal_line(readme, build_dir)], check=True, cwd=root)
        left = files_under(prefix)
        if not installed or left:
            found.append(f"{len(left)} of the {len(installed)} installed files are still there: {left[:3]}")
    for problem in found:
        print("FAIL:", problem)
    sys.exit(1 if found else 0)


main()
