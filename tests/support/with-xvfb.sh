#!/bin/sh
# Runs a command on a virtual X display of its own: with-xvfb.sh WIDTHxHEIGHTxDEPTH CMD...
# The server picks a free display number itself (-displayfd), so tests started at the
# same moment never race for one, as they can when each guesses a free number first.
set -u
screen="$1"
shift
ready=$(mktemp)
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$ready" >/dev/null 2>&1 &
server=$!
i=0
while [ ! -s "$ready" ]; do
  if ! kill -0 "$server" 2>/dev/null || [ "$i" -ge 600 ]; then
    echo "with-xvfb: the X server did not start" >&2
    kill "$server" 2>/dev/null
    rm -f "$ready"
    exit 125
  fi
  i=$((i + 1))
  sleep 0.05
done
DISPLAY=":$(head -n1 "$ready")"
export DISPLAY
rm -f "$ready"
"$@"
code=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
exit "$code"
