"""A gnome-keyring for an end-to-end case: started in the case's own D-Bus session and HOME with a
non-empty password on its input, which creates and unlocks the login collection, and looked at with
secret-tool as another program would."""
import subprocess
import time

import e2e

SERVICE = "org.murel.desktop"


def start(env):
    """Starts the daemon for this environment; call it before anything asks for a secret."""
    result = subprocess.run(["gnome-keyring-daemon", "--unlock", "--components=secrets"], env=env,
                            input="e2e-keyring-password", capture_output=True, text=True, timeout=e2e.WAIT)
    e2e.check(result.returncode == 0, f"gnome-keyring-daemon: {result.stderr.strip()}")
    # The daemon claims its bus name after it has returned. A client that came first would have the bus
    # start another daemon, one without the password, whose locked collection asks for a prompt that
    # nobody answers.
    deadline = time.monotonic() + e2e.WAIT
    while not _has_owner(env, "org.freedesktop.secrets"):
        e2e.check(time.monotonic() < deadline, "gnome-keyring-daemon did not claim its bus name")
        time.sleep(0.02)


def _has_owner(env, name):
    result = subprocess.run(["gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
                             "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.NameHasOwner", name],
                            env=env, capture_output=True, text=True, timeout=e2e.WAIT)
    return result.stdout.strip() == "(true,)"


def lookup(env, account):
    """The secret stored for the program's entry, or None."""
    result = subprocess.run(["secret-tool", "lookup", "service", SERVICE, "account", account], env=env,
                            capture_output=True, text=True, timeout=e2e.WAIT)
    return result.stdout if result.returncode == 0 else None


def store(env, account, secret):
    result = subprocess.run(["secret-tool", "store", "--label=e2e", "service", SERVICE, "account", account],
                            env=env, input=secret, capture_output=True, text=True, timeout=e2e.WAIT)
    e2e.check(result.returncode == 0, f"secret-tool store: {result.stderr.strip()}")
