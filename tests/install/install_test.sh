#!/usr/bin/env bash
# Installs the build into a temporary prefix and runs the installed game from
# outside the build tree, with no flags telling it where its content is; checks
# the desktop entry, the AppStream metainfo, the icons and the manual pages.
#   install_test.sh BUILD_DIR VERSION APP_ID
set -euo pipefail
build="$(cd "$1" && pwd)"
expected_version="$2"
id="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in desktop-file-validate appstreamcli man; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/test installs it)"
done

cmake --install "$build" --prefix "$prefix" >/dev/null

for f in games/tapclimb games/tapclimb-author \
         share/games/tapclimb/content/Scenes/MainScene.json \
         share/games/tapclimb/content/Prefabs/Levels/Level20.json \
         share/games/tapclimb/content/Sounds/InGame.ogg share/games/tapclimb/content/Icon.png \
         share/games/tapclimb/content/Replays/level01.input \
         "share/applications/$id.desktop" "share/metainfo/$id.metainfo.xml" \
         "share/icons/hicolor/scalable/apps/$id.svg" \
         share/man/man6/tapclimb.6.gz share/man/man6/tapclimb-author.6.gz \
         share/doc/tapclimb/copyright share/doc/tapclimb/changelog.gz; do
  [ -s "$prefix/$f" ] || fail "$f is not installed"
done
# Only what a player needs: no build tool, no test data.
for f in games/tapclimb-soundgen bin share/games/tapclimb/content/Replays/golden; do
  [ ! -e "$prefix/$f" ] || fail "$f is installed"
done
for size in 48 64 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png"
  [ -s "$icon" ] || fail "the ${size}x${size} icon is not installed"
  # A PNG of that size: its signature, then the IHDR width and height.
  [ "$(head -c 24 "$icon" | od -An -tx1 | tr -d ' \n')" = \
    "89504e470d0a1a0a0000000d49484452$(printf '%08x%08x' "$size" "$size")" ] ||
    fail "the ${size}x${size} icon is not a PNG of that size"
done

desktop="$prefix/share/applications/$id.desktop"
grep -q '^Exec=tapclimb$' "$desktop" || fail "desktop entry has no Exec"
grep -q "^Icon=$id\$" "$desktop" || fail "desktop entry's Icon is not $id"
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the desktop entry"
metainfo="$prefix/share/metainfo/$id.metainfo.xml"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects the metainfo"
grep -q "<id>$id</id>" "$metainfo" || fail "the metainfo's id is not $id"
grep -q "<release version=\"$expected_version\"" "$metainfo" ||
  fail "the metainfo has no release $expected_version"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
  fail "the metainfo does not launch the desktop entry"

# The manual pages: the warnings man itself reports (as lintian runs it), and
# each program's options in its page.
for program in tapclimb tapclimb-author; do
  page="$prefix/share/man/man6/$program.6.gz"
  warnings="$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)"
  [ -z "$warnings" ] || fail "man reports on $program.6: $warnings"
  text="$(MANWIDTH=80 man -l "$page" 2>/dev/null)"
  grep -q -- "--content" <<<"$text" || fail "$program.6 lists no --content option"
done
grep -q -- "--size" <<<"$(man -l "$prefix/share/man/man6/tapclimb.6.gz" 2>/dev/null)" ||
  fail "tapclimb.6 lists no --size option"

cd "$work"  # nowhere near the build tree
version="$("$prefix/games/tapclimb" --version)"
[ "$version" = "tapclimb $expected_version" ] || fail "--version printed \"$version\""
author_version="$("$prefix/games/tapclimb-author" --version)"
[ "$author_version" = "tapclimb-author $expected_version" ] ||
  fail "tapclimb-author --version printed \"$author_version\""

# A scene only the installed content has: the game must be reading that content,
# not the build tree's, nor an unrelated content folder two levels above games/.
mkdir -p "$work/content/Scenes"
echo '{"objects": [{"name": "InstalledProbe"}]}' > "$prefix/share/games/tapclimb/content/Scenes/InstalledProbe.json"
"$prefix/games/tapclimb" --headless --frames 3 --scene InstalledProbe --data-dir "$work/data-probe" ||
  fail "the installed game does not read its installed content"
"$prefix/games/tapclimb-author" validate >/dev/null || fail "the installed author tool finds no content"

# The real game from its default scene, with its own save written to the data folder.
"$prefix/games/tapclimb" --headless --frames 120 --data-dir "$work/data" || fail "the installed game did not run"
grep -q '"Save"' "$work/data/prefs.json" || fail "the installed game wrote no save"
echo "installed into $prefix and ran: $version"
