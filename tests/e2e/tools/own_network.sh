#!/bin/sh
# Runs the command in network and process namespaces of its own, with only the loopback interface up:
# the fixed port of the fake web application is free in every case, whatever else runs on this machine,
# and when the command ends every process it left behind (a service the session bus started late, say)
# ends with it, so nothing holds the test's output open. /tmp is a fresh one of its own too: the X
# server's lock file and socket live there, and a server ended with its namespace cannot remove them,
# so on a shared /tmp they would pile up and send later cases' displays into each other's numbers.
exec unshare --net --pid --fork --kill-child --mount-proc \
  sh -c 'mount -t tmpfs -o mode=1777 tmpfs /tmp && ip link set lo up && "$@"' own_network "$@"
