#!/usr/bin/env bash
# Installs the build into a temporary prefix and runs the installed game from
# outside the build tree, with no flags telling it where its content is.
#   install_test.sh BUILD_DIR VERSION
set -euo pipefail
build="$(cd "$1" && pwd)"
expected_version="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null

for f in bin/tapclimb bin/tapclimb-soundgen \
         share/tapclimb/content/Scenes/MainScene.json share/tapclimb/content/Prefabs/Levels/Level20.json \
         share/tapclimb/content/Sounds/InGame.ogg share/applications/tapclimb.desktop \
         share/icons/hicolor/128x128/apps/tapclimb.png; do
  [ -s "$prefix/$f" ] || fail "$f is not installed"
done
grep -q '^Exec=tapclimb$' "$prefix/share/applications/tapclimb.desktop" || fail "desktop entry has no Exec"
grep -q '^Icon=tapclimb$' "$prefix/share/applications/tapclimb.desktop" || fail "desktop entry has no Icon"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/share/applications/tapclimb.desktop"
fi
[ "$(head -c 8 "$prefix/share/icons/hicolor/128x128/apps/tapclimb.png" | od -An -tx1 | tr -d ' \n')" = \
  "89504e470d0a1a0a" ] || fail "the icon is not a PNG"

cd "$work"  # nowhere near the build tree
version="$("$prefix/bin/tapclimb" --version)"
[ "$version" = "tapclimb $expected_version" ] || fail "--version printed \"$version\""

# A scene only the installed content has: the game must be reading that content,
# not the build tree's, nor an unrelated content folder two levels above bin/.
mkdir -p "$work/content/Scenes"
echo '{"objects": [{"name": "InstalledProbe"}]}' > "$prefix/share/tapclimb/content/Scenes/InstalledProbe.json"
"$prefix/bin/tapclimb" --headless --frames 3 --scene InstalledProbe --data-dir "$work/data-probe" ||
  fail "the installed game does not read its installed content"

# The real game from its default scene, with its own save written to the data folder.
"$prefix/bin/tapclimb" --headless --frames 120 --data-dir "$work/data" || fail "the installed game did not run"
grep -q '"Save"' "$work/data/prefs.json" || fail "the installed game wrote no save"
echo "installed into $prefix and ran: $version"
