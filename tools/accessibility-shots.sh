#!/usr/bin/env bash
# Screenshots for looking at the comfort switches: the settings screen before and after a
# player turns on less motion, the perfect ring and large text, then the run that follows
# (the bot plays it) with those on. PNGs go to OUT (default /tmp/torvella-access).
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build/default/torvella}
out=${2:-/tmp/torvella-access}
rm -rf "$out"
mkdir -p "$out"
run() {
  if [ -n "${DISPLAY:-}" ]; then "$bin" "$@"; else xvfb-run -a -s '-screen 0 720x1280x24' "$bin" "$@"; fi
}
# Window pixels of the default 540 x 960 window: the settings button, the three
# switches, Done.
cat >"$out/settings.txt" <<SCRIPT
2.5 tap 484 56
3.4 screenshot $out/settings-off.png
3.5 tap 411 342
4.0 tap 411 402
4.5 tap 411 462
5.5 screenshot $out/settings-on.png
6.0 tap 270 797
6.5 quit
SCRIPT
run --data-dir "$out/data" --seed 5 --fixed-step --mute --script "$out/settings.txt"
{
  for t in 5.0 6.0 7.0 7.2 7.4 7.6 7.8 8.0; do echo "$t screenshot $out/run-$t.png"; done
  echo "8.2 quit"
} >"$out/run.txt"
run --data-dir "$out/data" --seed 5 --fixed-step --mute --autoplay 1 --script "$out/run.txt"
ls "$out"/*.png
