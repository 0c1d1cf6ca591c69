#!/usr/bin/env bash
# Renders the game's icon with the game itself into packaging/icons (under Xvfb when
# there is no display). Run it after the default figure or its theme changes.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build/default/torvella}
if [ -n "${DISPLAY:-}" ]; then
  "$bin" --icon packaging/icons
else
  xvfb-run -a -s '-screen 0 720x1280x24' "$bin" --icon packaging/icons
fi
ls -l packaging/icons
