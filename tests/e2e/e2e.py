"""What the end-to-end cases share: a fresh home, the program started under this display, its output
read line by line, and the X11 tools that look at its windows as a user would."""
import functools
import http.server
import os
import queue
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

WAIT = float(os.environ.get("E2E_WAIT", "30"))  # seconds for anything to appear


def app_version():
    """The version the program is built with (the project's, handed over by the build)."""
    return os.environ["MUREL_APP_VERSION"]


class Failure(Exception):
    pass


def fail(message):
    raise Failure(message)


def check(condition, message):
    if not condition:
        fail(message)


class Program:
    """One process of the program or a harness, with its standard output as a queue of lines."""

    def __init__(self, argv, env):
        self.lines = []
        self.arrived = None  # when the line that expect() matched last was read (monotonic seconds)
        self._queue = queue.Queue()
        self.stderr_path = os.path.join(env["HOME"], "stderr.log")
        self._stderr = open(self.stderr_path, "wb")
        self.process = subprocess.Popen(argv, env=env, stdout=subprocess.PIPE, stderr=self._stderr,
                                        stdin=subprocess.DEVNULL, text=True, bufsize=1)
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            self._queue.put((time.monotonic(), line.rstrip("\n")))
        self._queue.put((time.monotonic(), None))

    @property
    def pid(self):
        return self.process.pid

    def expect(self, pattern, timeout=WAIT):
        """The first line from now on that matches the regular expression; earlier lines stay in `lines`."""
        deadline = time.monotonic() + timeout
        while True:
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                fail(f"no line matching {pattern!r} within {timeout}s; output so far:\n" + "\n".join(self.lines))
            try:
                arrived, line = self._queue.get(timeout=remaining)
            except queue.Empty:
                continue
            if line is None:
                self._queue.put((arrived, None))
                fail(f"output ended before {pattern!r}; output:\n" + "\n".join(self.lines))
            self.lines.append(line)
            match = re.search(pattern, line)
            if match:
                self.arrived = arrived
                return match

    def find(self, pattern, timeout=WAIT):
        """Like expect, but a line already read counts too: for events whose order does not matter."""
        for line in self.lines:
            match = re.search(pattern, line)
            if match:
                return match
        return self.expect(pattern, timeout)

    def wait(self, timeout=WAIT):
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            fail(f"process {self.pid} still running after {timeout}s")

    def running(self):
        return self.process.poll() is None

    def stop(self):
        if self.running():
            self.process.kill()
            self.process.wait()
        self._stderr.close()


class Session:
    """A fresh HOME and XDG directories; programs started in it see only those."""

    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="murel-e2e-")
        self.env = dict(os.environ)
        for name, sub in [("HOME", "home"), ("XDG_DATA_HOME", "data"), ("XDG_CACHE_HOME", "cache"),
                          ("XDG_CONFIG_HOME", "config"), ("XDG_RUNTIME_DIR", "runtime")]:
            path = os.path.join(self.root, sub)
            os.makedirs(path, mode=0o700)
            self.env[name] = path
        self.programs = []

    def install_browser(self):
        """Makes a script the session's handler of https addresses, as the system browser; returns the
        file it appends each address it is asked to open to."""
        opened = os.path.join(self.root, "browser-opened.txt")
        script = os.path.join(self.root, "browser.sh")
        with open(script, "w") as f:
            f.write(f'#!/bin/sh\nprintf "%s\\n" "$1" >> "{opened}"\n')
        os.chmod(script, 0o755)
        applications = os.path.join(self.env["XDG_DATA_HOME"], "applications")
        os.makedirs(applications, exist_ok=True)
        with open(os.path.join(applications, "e2e-browser.desktop"), "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=E2E browser\nNoDisplay=true\n"
                    f"Exec={script} %u\nMimeType=x-scheme-handler/https;\n")
        with open(os.path.join(self.env["XDG_CONFIG_HOME"], "mimeapps.list"), "w") as f:
            f.write("[Default Applications]\nx-scheme-handler/https=e2e-browser.desktop\n")
        return opened

    def start(self, argv):
        program = Program(argv, self.env)
        self.programs.append(program)
        return program

    def close(self):
        for program in self.programs:
            program.stop()
        shutil.rmtree(self.root, ignore_errors=True)


REMOTE_PAGES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "pages", "remote")


def serve_remote_pages():
    """A plain http server on a free loopback port for the pages of another origin (pages/remote)."""
    handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=REMOTE_PAGES)
    handler.log_message = lambda *args: None
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def run(cmd, timeout=WAIT, check_status=True):
    result = subprocess.run(cmd, capture_output=True, text=True, timeout=timeout)
    if check_status and result.returncode != 0:
        fail(f"{cmd} failed ({result.returncode}): {result.stderr.strip()}")
    return result.stdout


def poll(condition, timeout=WAIT):
    """Whether `condition()` became true within the time, for states no line of output reports."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.05)
    return False


def wait_for_file_line(path, timeout=WAIT):
    """The first line of the file at `path`, once it has one."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            with open(path) as f:
                line = f.readline()
            if line.endswith("\n"):
                return line.rstrip("\n")
        except OSError:
            pass
        time.sleep(0.05)
    fail(f"nothing written to {path} within {timeout}s")


def search_windows(*criteria, visible=True, name=None):
    """The ids of the windows that match now. xdotool gives up with an X error (BadWindow) when a window
    it listed is destroyed before it reads it, as happens while the program swaps its windows; such a
    search is asked again."""
    cmd = ["xdotool", "search", "--all", *(["--onlyvisible"] if visible else []), *criteria]
    if name is not None:
        cmd += ["--name", "^" + re.escape(name) + "$"]
    for _ in range(50):
        result = subprocess.run(cmd, capture_output=True, text=True, timeout=WAIT)
        if "X Error" not in result.stderr:
            return result.stdout.split()
        time.sleep(0.02)
    fail(f"{cmd} kept failing: {result.stderr.strip()}")


def find_window(pid, name, timeout=WAIT):
    """The id of the visible window of process `pid` whose title is exactly `name`."""
    deadline = time.monotonic() + timeout
    while not (ids := search_windows("--pid", str(pid), name=name)):
        check(time.monotonic() < deadline, f"no window titled {name!r}")
        time.sleep(0.05)
    return ids[-1]


def geometry(window, gone_ok=False):
    """The window's size; with `gone_ok`, None for a window destroyed since it was found."""
    out = run(["xwininfo", "-id", window], check_status=not gone_ok)
    if not out:
        return None
    width = int(re.search(r"Width: (\d+)", out).group(1))
    height = int(re.search(r"Height: (\d+)", out).group(1))
    return width, height


def xprop(window, prop, gone_ok=False):
    """The property as xprop prints it; with `gone_ok`, "" for a window destroyed since it was found."""
    return run(["xprop", "-id", window, prop], check_status=not gone_ok)


def window_icon(window):
    """The window's icon as the window manager reads it (_NET_WM_ICON): width, height, ARGB pixels."""
    out = run(["xprop", "-notype", "-id", window, "32c", "_NET_WM_ICON"])
    check("=" in out, "no window icon: " + out[:200])
    values = [int(v) for v in re.findall(r"\d+", out.split("=", 1)[1])]
    return values[0], values[1], values[2:2 + values[0] * values[1]]


def min_size(window):
    """The minimum size a window manager is asked to keep (WM_NORMAL_HINTS)."""
    hints = xprop(window, "WM_NORMAL_HINTS")
    match = re.search(r"program specified minimum size: (\d+) by (\d+)", hints)
    check(match, "no minimum size in WM_NORMAL_HINTS:\n" + hints)
    return int(match.group(1)), int(match.group(2))


def title(window):
    out = xprop(window, "_NET_WM_NAME")
    match = re.search(r'= "(.*)"', out)
    return match.group(1) if match else None


def wm_delete(window):
    run([os.environ["E2E_WM_DELETE"], window])


def press(window, *keys):
    """Gives `window` the keyboard focus and types the keys, as a person at the keyboard would."""
    run(["xdotool", "windowfocus", "--sync", window])
    run(["xdotool", "key", "--clearmodifiers", *keys])


def main(case):
    """Runs one case in a fresh session; exit status 0 when it passes."""
    session = Session()
    try:
        case(session)
    except Failure as error:
        print("FAIL:", error, file=sys.stderr)
        for program in session.programs:
            program.stop()
            try:
                with open(program.stderr_path, errors="replace") as f:
                    tail = f.read()[-4000:]
                if tail:
                    print(f"--- stderr of {program.pid} ---\n{tail}", file=sys.stderr)
            except OSError:
                pass
        session.close()
        sys.exit(1)
    session.close()
    print("PASS")
