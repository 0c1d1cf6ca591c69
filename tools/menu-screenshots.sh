#!/usr/bin/env bash
# Screenshots of the menus as a player meets them, at 540x960 and 1080x1920, under Xvfb:
# the main menu, the quit question, the host's interstitial before the level select, a
# level page with completed tiles, the pause menu.
# A few levels are played first (headless, by the autoplay bot) so their tiles show done.
#   tools/menu-screenshots.sh [OUT_DIR] [BINARY] [COHORT]
# The PNGs are for looking at, not for the repository.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-/tmp/torvella-menus}
bin=${2:-build/default/torvella}
cohort=${3:-}
mkdir -p "$out"
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
extra=()
[ -n "$cohort" ] && extra=(--cohort "$cohort")

for level in Standard:1 Standard:2 Standard:5 SlowMotion:1; do
  "$bin" --headless --data-dir "$data" --seed 7 --autoplay 1 --level "$level" --log-level error "${extra[@]}" >/dev/null
done

for size in 540x960 1080x1920; do
  script="$data/script-$size.txt"
  # Taps are fractions of the window: the level control sits under the play control, and
  # the desktop host's interstitial before the level select closes with its button.
  cat >"$script" <<SCRIPT
2.5 screenshot $out/main-menu-$size.png
3.0 key Escape
4.0 screenshot $out/quit-question-$size.png
4.5 key Escape
5.5 tap 0.5 0.92
6.5 screenshot $out/interstitial-$size.png
6.7 tap 0.5 0.723
8.5 screenshot $out/level-page-$size.png
9.0 key Escape
10.5 key LeftShift
11.1 key Escape
12.2 screenshot $out/pause-$size.png
12.6 quit
SCRIPT
  xvfb-run -a -s '-screen 0 1200x2000x24' "$bin" --window "$size" --data-dir "$data" --seed 7 \
    --log-level error "${extra[@]}" --script "$script"
done
ls -l "$out"/*.png
