#!/usr/bin/env bash
# Builds the .deb with CPack into a temporary folder, checks its metadata and
# layout, and asks lintian for its verdict: no error and no warning.
#   package_test.sh BUILD_DIR SOURCE_DIR MAINTAINER
set -euo pipefail
build="$(cd "$1" && pwd)"
source_dir="$(cd "$2" && pwd)"
maintainer="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in lintian readelf; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/test installs it)"
done

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb="$(ls "$work"/out/*.deb)"
info="$(dpkg-deb --info "$deb")"
files="$(dpkg-deb --contents "$deb")"
for field in "Package: tapclimb" "Section: games" "Architecture: amd64" "Maintainer: $maintainer"; do
  grep -qF "$field" <<<"$info" || fail "no \"$field\" in the package metadata"
done
for dep in libsdl2-2.0-0 libsdl2-ttf-2.0-0 libpng16-16 libbox2d2 libfontconfig1 fonts-dejavu-core; do
  grep -q "^ Depends:.*$dep" <<<"$info" || fail "the package does not depend on $dep"
done
for f in ./usr/games/tapclimb ./usr/games/tapclimb-author \
         ./usr/share/games/tapclimb/content/Scenes/MainScene.json \
         ./usr/share/games/tapclimb/content/Sounds/Menu.ogg ./usr/share/doc/tapclimb/copyright \
         ./usr/share/doc/tapclimb/changelog.gz ./usr/share/man/man6/tapclimb.6.gz \
         ./usr/share/man/man6/tapclimb-author.6.gz; do
  grep -q " $f\$" <<<"$files" || fail "$f is not in the package"
done
! grep -q "soundgen\|/golden/\|/usr/bin/" <<<"$files" || fail "the package holds files no player needs"

# The verdict, printed in full (informational tags too) for the record.
lintian_out="$(lintian --display-info --pedantic "$deb" 2>&1 | grep -v '^running with root privileges' || true)"
echo "lintian on $(basename "$deb"):"
echo "${lintian_out:-(nothing to report)}"
if grep -q '^[EW]: ' <<<"$lintian_out"; then
  fail "lintian reports errors or warnings"
fi

dpkg-deb -x "$deb" "$work/root"
for program in tapclimb tapclimb-author; do
  binary="$work/root/usr/games/$program"
  # Hardened: read-only relocations bound at start-up, fortified libc calls.
  # (Captured first: grep -q would cut readelf's pipe short.)
  segments="$(readelf -lW "$binary")"
  dynamic="$(readelf -dW "$binary")"
  symbols="$(readelf -W --dyn-syms "$binary")"
  grep -q GNU_RELRO <<<"$segments" || fail "$program has no RELRO segment"
  grep -q 'FLAGS.*NOW\|BIND_NOW' <<<"$dynamic" || fail "$program is not linked with -z now"
  grep -q '__[a-z_]*_chk@' <<<"$symbols" || fail "$program calls no fortified function"
  # No path of this build: the uninstalled content lookup must not reach an install.
  for dir in "$build" "$source_dir"; do
    ! grep -qaF "$dir" "$binary" || fail "$program holds the path $dir"
  done
done
# The unpacked package runs: its binary finds the content it carries.
(cd "$work" && "$work/root/usr/games/tapclimb" --headless --frames 200 --data-dir "$work/data") ||
  fail "the packaged game did not run"
grep -q '"Save"' "$work/data/prefs.json" || fail "the packaged game wrote no save"
echo "built $(basename "$deb") ($(stat -c %s "$deb") bytes)"
