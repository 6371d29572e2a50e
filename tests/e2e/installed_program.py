"""Installed under a prefix and started from its desktop entry, as a desktop's application list starts
it, the program shows its windows with the class that the entry names and with the installed 32 x 32
icon as their icon."""
import os
import re
import subprocess
import sys
import time

import e2e

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "packaging"))
import installed_tree  # noqa: E402


def visible_windows(class_name):
    return e2e.search_windows("--classname", "^" + re.escape(class_name) + "$")


def case(session):
    cmake, build_dir = sys.argv[1:3]
    prefix = os.path.join(session.root, "prefix")
    installed_tree.install(cmake, build_dir, prefix)
    entry = installed_tree.read_entry(prefix)
    session.env["XDG_DATA_DIRS"] = os.path.join(prefix, "share") + ":" + session.env.get(
        "XDG_DATA_DIRS", "/usr/local/share:/usr/share")

    # GIO starts the program from the entry's Exec line, as a desktop does.
    subprocess.run(["gio", "launch", installed_tree.desktop_entry_path(prefix)], env=session.env, check=True,
                   timeout=e2e.WAIT, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + e2e.WAIT
    windows = []
    while not windows and time.monotonic() < deadline:
        windows = visible_windows(installed_tree.APP_ID)
        time.sleep(0.2)
    e2e.check(windows, "no visible window of the installed program")
    window = windows[-1]
    e2e.check(e2e.title(window) == "Murel", f"title {e2e.title(window)!r}")

    wm_class = re.findall(r'"([^"]*)"', e2e.xprop(window, "WM_CLASS"))
    e2e.check(wm_class == [installed_tree.APP_ID, entry["StartupWMClass"]],
              f"WM_CLASS {wm_class}, the entry names {entry['StartupWMClass']!r}")
    width, height, shown = e2e.window_icon(window)
    e2e.check((width, height, len(shown)) == (32, 32, 1024), f"a window icon of {width} x {height}")
    _, _, art = installed_tree.png_rgba(installed_tree.icon_path(prefix, "32x32"))
    differing = [i for i, (r, g, b, a) in enumerate(art) if shown[i] != (a << 24 | r << 16 | g << 8 | b)]
    e2e.check(not differing, f"{len(differing)} pixels of the window icon differ from the installed icon, "
              f"the first at {differing[:1]}")

    pid = int(re.search(r"= (\d+)", e2e.xprop(window, "_NET_WM_PID")).group(1))
    e2e.check(os.path.realpath(f"/proc/{pid}/exe") == os.path.join(prefix, "bin", "murel-desktop"),
              "the window is not the installed program's")
    e2e.wm_delete(window)
    while os.path.exists(f"/proc/{pid}") and time.monotonic() < deadline:
        time.sleep(0.1)
    e2e.check(not os.path.exists(f"/proc/{pid}"), "the program did not end when its window closed")


e2e.main(case)
