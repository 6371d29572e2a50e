#!/bin/sh
# Runs a command inside a private D-Bus session with a fresh, unlocked gnome-keyring: a new HOME and
# XDG_RUNTIME_DIR, then a non-empty password on the daemon's stdin creates and unlocks the login
# collection, and the command starts once that daemon owns its bus name (a client that came first
# would have the bus start another daemon, one without the password).
set -eu
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/run"
export XDG_DATA_HOME="$HOME/.local/share" XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY
exec dbus-run-session -- sh -c '
  printf "%s" "keyring-test-password" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  tries=0
  until gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
      --method org.freedesktop.DBus.NameHasOwner org.freedesktop.secrets | grep -q true; do
    tries=$((tries + 1))
    [ "$tries" -lt 1500 ] || { echo "gnome-keyring-daemon did not claim its bus name" >&2; exit 1; }
    sleep 0.02
  done
  exec "$@"' with-keyring "$@"
