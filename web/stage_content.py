#!/usr/bin/env python3
"""Stages the web build's content: a mirror of the desktop build's content (with
its generated sounds and replays) plus the DejaVu Sans fonts, which a browser
has no way to look up.

The fonts keep only the characters the game's texts can hold (Latin-1, common
punctuation, arrows and a few symbols): about 50 KB each instead of 700. Glyphs,
metrics and hinting stay as they are (pyftsubset's defaults; the 'kern' table,
which SDL2_ttf does not apply to these fonts anyway, goes), so every text is
drawn pixel for pixel as on the desktop. Every character of the content's texts
and of the code's string literals must be in the subset: a missing one stops
the build, naming where it is.

Usage: stage_content.py NATIVE_CONTENT WEB_CONTENT SOURCE_ROOT"""
import filecmp
import json
import pathlib
import re
import shutil
import subprocess
import sys

FONT_DIR = pathlib.Path("/usr/share/fonts/truetype/dejavu")
FONTS = ("DejaVuSans-Bold.ttf", "DejaVuSans.ttf")
RANGES = ((0x20, 0x7E), (0xA0, 0xFF), (0x2010, 0x2027), (0x2030, 0x205E), (0x20AC, 0x20AC),
          (0x2122, 0x2122), (0x2190, 0x21FF), (0x2212, 0x2212), (0x25A0, 0x25FF))
SUBSETTER = "pyftsubset"  # Debian's fonttools
CODE_FOLDERS = ("engine", "game", "sdk", "apps/tapclimb")
ESCAPE = re.compile(r"\\u([0-9a-fA-F]{4})|\\U([0-9a-fA-F]{8})")
STRING = re.compile(r'"(?:[^"\\\n]|\\.)*"')


def covered(c: str) -> bool:
    return c in "\n\t" or any(lo <= ord(c) <= hi for lo, hi in RANGES)


def texts_of(value):
    if isinstance(value, str):
        yield value
    elif isinstance(value, dict):
        for v in value.values():
            yield from texts_of(v)
    elif isinstance(value, list):
        for v in value:
            yield from texts_of(v)


def uncovered(content: pathlib.Path, source: pathlib.Path):
    """(file, character) for every character the subset lacks."""
    for f in sorted(content.rglob("*.json")):
        for text in texts_of(json.loads(f.read_text(encoding="utf-8"))):
            for c in sorted(set(text)):
                if not covered(c):
                    yield f, c
    for folder in CODE_FOLDERS:
        for f in sorted((source / folder).rglob("*.[ch]pp")) + sorted((source / folder).rglob("*.h")):
            for literal in STRING.findall(f.read_text(encoding="utf-8", errors="replace")):
                chars = {chr(int(a or b, 16)) for a, b in ESCAPE.findall(literal)}
                chars |= {c for c in literal if ord(c) > 0x7E}
                for c in sorted(chars):
                    if not covered(c):
                        yield f, c


def mirror(src: pathlib.Path, dst: pathlib.Path, keep: frozenset = frozenset()) -> None:
    """Copies what changed and removes what is gone (but the names in keep), so
    unchanged files keep their times."""
    dst.mkdir(parents=True, exist_ok=True)
    wanted = {p.name for p in src.iterdir()} | keep
    for p in dst.iterdir():
        if p.name not in wanted:
            shutil.rmtree(p) if p.is_dir() else p.unlink()
    for p in sorted(src.iterdir()):
        target = dst / p.name
        if p.is_dir():
            mirror(p, target)
        elif not target.exists() or not filecmp.cmp(p, target, shallow=False):
            shutil.copy2(p, target)


def main() -> int:
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    src, dst, source = (pathlib.Path(a) for a in sys.argv[1:])
    if not (src / "Scenes").is_dir():
        print(f"stage_content.py: {src}: not a content folder (it has no Scenes folder)", file=sys.stderr)
        return 1
    missing = list(uncovered(src, source))
    for f, c in missing:
        print(f"stage_content.py: {f}: the character {c!r} (U+{ord(c):04X}) is not in the web's fonts;"
              " add it to RANGES", file=sys.stderr)
    if missing:
        return 1
    mirror(src, dst, frozenset({"Fonts"}))
    fonts = dst / "Fonts"
    fonts.mkdir(exist_ok=True)
    unicodes = ",".join(f"U+{lo:04X}-{hi:04X}" for lo, hi in RANGES)
    for name in FONTS:
        font = FONT_DIR / name
        if not font.is_file():
            print(f"stage_content.py: {font}: missing (install fonts-dejavu-core)", file=sys.stderr)
            return 1
        target = fonts / name
        if target.exists() and target.stat().st_mtime >= max(font.stat().st_mtime, pathlib.Path(__file__).stat().st_mtime):
            continue
        if shutil.which(SUBSETTER) is None:
            print(f"stage_content.py: {SUBSETTER} is missing (install fonttools)", file=sys.stderr)
            return 1
        subprocess.run([SUBSETTER, str(font), f"--unicodes={unicodes}", "--notdef-outline",
                        f"--output-file={target}"], check=True, stderr=subprocess.DEVNULL)
    return 0


if __name__ == "__main__":
    sys.exit(main())
