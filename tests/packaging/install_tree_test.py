"""`cmake --install` into a fresh prefix (with a space and a dollar sign in its path, which the desktop
entry must quote) leaves the installed tree that a desktop expects."""
import sys
import tempfile

import installed_tree


def main():
    cmake, build_dir, built_program, version = sys.argv[1:5]
    with tempfile.TemporaryDirectory(prefix="murel-install-") as root:
        prefix = root + "/a user's $HOME prefix"
        installed_tree.install(cmake, build_dir, prefix)
        found = installed_tree.problems(prefix, built_program, version)
    for problem in found:
        print("FAIL:", problem)
    sys.exit(1 if found else 0)


main()
