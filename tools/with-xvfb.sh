#!/usr/bin/env bash
# Runs a command with DISPLAY set to a private virtual X server and answers
# with the command's own exit status. (xvfb-run also fails the run when its
# clean-up of a temporary folder goes wrong, which says nothing of the tests.)
#
# The server picks a free display number itself and writes it to us
# (-displayfd): choosing a number by looking for free lock files races with
# any other server starting at the same moment. It never resets (-noreset):
# by default an X server resets when its last client leaves, and a test that
# connects during the reset fails to open its display.
set -uo pipefail

number_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$number_file" >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; rm -f "$number_file"' EXIT

# The number arrives once the server accepts clients (at most about 10 seconds).
display=""
for _ in $(seq 100); do
  # A whole line: the number and its newline.
  if [[ $(wc -l <"$number_file") -ge 1 ]]; then
    display=$(tr -dc '0-9' <"$number_file")
    break
  fi
  if ! kill -0 "$xvfb_pid" 2>/dev/null; then
    echo "Xvfb could not start" >&2
    exit 1
  fi
  sleep 0.1
done
if [[ -z "$display" ]]; then
  echo "Xvfb did not say which display it took" >&2
  exit 1
fi

DISPLAY=":${display}" "$@"
