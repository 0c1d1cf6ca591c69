#!/usr/bin/env bash
# Builds the Debian package and checks what it holds and what it depends on.
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$build" && cpack -G DEB -B "$work" >/dev/null)
deb=$(ls "$work"/torvella_*.deb)
info=$(dpkg-deb --info "$deb")
contents=$(dpkg-deb --contents "$deb")
for path in ./usr/games/torvella ./usr/share/torvella/content/scene.json ./usr/share/applications/torvella.desktop \
            ./usr/share/icons/hicolor/48x48/apps/torvella.png ./usr/share/metainfo/io.github.torvella.Torvella.metainfo.xml; do
  echo "$contents" | grep -q " $path\$" || { echo "missing $path"; echo "$contents"; exit 1; }
done
depends=$(echo "$info" | sed -n 's/^ Depends: //p')
for lib in libsdl2 libopenal1 libsqlite3 libbullet fonts-wqy-microhei; do
  echo "$depends" | grep -q "$lib" || { echo "no dependency on $lib: $depends"; exit 1; }
done
# Runtime libraries only: no development package.
if echo "$depends" | grep -q -- "-dev"; then echo "depends on a development package: $depends"; exit 1; fi
echo "package: $(basename "$deb"); depends: $depends"
