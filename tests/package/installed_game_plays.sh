#!/usr/bin/env bash
# Installs the build into a fresh prefix and plays an autoplayed run with the installed
# program from another folder, with no content override: it must find its content in
# the prefix, not in the source tree.
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" >/dev/null
test -x "$work/prefix/games/torvella"
test -f "$work/prefix/share/torvella/content/scene.json"
test -f "$work/prefix/share/applications/torvella.desktop"
test -f "$work/prefix/share/icons/hicolor/256x256/apps/torvella.png"
test -f "$work/prefix/share/metainfo/io.github.torvella.Torvella.metainfo.xml"
cd "$work"
unset TORVELLA_CONTENT
out=$(ALSOFT_DRIVERS=null "$work/prefix/games/torvella" --headless --autoplay 1 --seed 3 --data-dir "$work/data" 2>"$work/err")
grep -q "Content from $work/prefix/share/torvella/content" "$work/err" || {
  echo "the installed program did not read its own content:"; cat "$work/err"; exit 1; }
echo "$out" | grep -q '"run":1' || { echo "no run was played: $out"; exit 1; }
echo "installed game played: $out"
