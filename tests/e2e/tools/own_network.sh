#!/bin/sh
# Runs the command in a network namespace of its own with only the loopback interface up, so that the
# fixed port of the fake web application is free in every case, whatever else runs on this machine.
exec unshare --net sh -c 'ip link set lo up && exec "$@"' own_network "$@"
