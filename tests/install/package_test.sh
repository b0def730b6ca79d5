#!/usr/bin/env bash
# Builds the .deb with CPack into a temporary folder and checks its metadata and layout.
#   package_test.sh BUILD_DIR
set -euo pipefail
build="$(cd "$1" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb="$(ls "$work"/out/*.deb)"
info="$(dpkg-deb --info "$deb")"
files="$(dpkg-deb --contents "$deb")"
for field in "Package: tapclimb" "Section: games" "Architecture: amd64"; do
  grep -q "$field" <<<"$info" || fail "no \"$field\" in the package metadata"
done
for dep in libsdl2-2.0-0 libsdl2-ttf-2.0-0 libsdl2-image-2.0-0 libbox2d2 fonts-dejavu-core; do
  grep -q "^ Depends:.*$dep" <<<"$info" || fail "the package does not depend on $dep"
done
for f in ./usr/bin/tapclimb ./usr/share/tapclimb/content/Scenes/MainScene.json \
         ./usr/share/tapclimb/content/Sounds/Menu.ogg ./usr/share/applications/tapclimb.desktop \
         ./usr/share/icons/hicolor/128x128/apps/tapclimb.png; do
  grep -q " $f\$" <<<"$files" || fail "$f is not in the package"
done
# The unpacked package runs: its binary finds the content it carries.
dpkg-deb -x "$deb" "$work/root"
(cd "$work" && "$work/root/usr/bin/tapclimb" --headless --frames 200 --data-dir "$work/data") ||
  fail "the packaged game did not run"
grep -q '"Save"' "$work/data/prefs.json" || fail "the packaged game wrote no save"
echo "built $(basename "$deb") ($(stat -c %s "$deb") bytes)"
