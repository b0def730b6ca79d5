#!/usr/bin/env python3
"""Stages the web build's content: a mirror of the desktop build's content (with
its generated sounds and replays) plus the DejaVu Sans fonts, which a browser
has no way to look up. Usage: stage_content.py NATIVE_CONTENT WEB_CONTENT"""
import filecmp
import pathlib
import shutil
import sys

FONT_DIR = pathlib.Path("/usr/share/fonts/truetype/dejavu")
FONTS = ("DejaVuSans-Bold.ttf", "DejaVuSans.ttf")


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
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    src, dst = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    if not (src / "Scenes").is_dir():
        print(f"stage_content.py: {src}: not a content folder (it has no Scenes folder)", file=sys.stderr)
        return 1
    mirror(src, dst, frozenset({"Fonts"}))
    fonts = dst / "Fonts"
    fonts.mkdir(exist_ok=True)
    for name in FONTS:
        font = FONT_DIR / name
        if not font.is_file():
            print(f"stage_content.py: {font}: missing (install fonts-dejavu-core)", file=sys.stderr)
            return 1
        if not (fonts / name).exists() or not filecmp.cmp(font, fonts / name, shallow=False):
            shutil.copy2(font, fonts / name)
    return 0


if __name__ == "__main__":
    sys.exit(main())
