#!/usr/bin/env bash
# Runs a command with DISPLAY set to a private virtual X server and answers
# with the command's own exit status. (xvfb-run also fails the run when its
# clean-up of a temporary folder goes wrong, which says nothing of the tests.)
set -uo pipefail

# Find a free display number: X servers leave a lock file per display.
display=99
while [[ -e /tmp/.X${display}-lock || -e /tmp/.X11-unix/X${display} ]]; do
  display=$((display + 1))
done

Xvfb ":${display}" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null' EXIT

# Wait until the server answers (at most about 10 seconds).
for _ in $(seq 100); do
  [[ -e /tmp/.X11-unix/X${display} ]] && break
  if ! kill -0 "$xvfb_pid" 2>/dev/null; then
    echo "Xvfb could not start on display :${display}" >&2
    exit 1
  fi
  sleep 0.1
done

DISPLAY=":${display}" "$@"
