#!/bin/sh
# Runs the command in network and process namespaces of its own, with only the loopback interface up:
# the fixed port of the fake web application is free in every case, whatever else runs on this machine,
# and when the command ends every process it left behind (a service the session bus started late, say)
# ends with it, so nothing holds the test's output open.
exec unshare --net --pid --fork --kill-child --mount-proc sh -c 'ip link set lo up && "$@"' own_network "$@"
