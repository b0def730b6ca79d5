#!/usr/bin/env python3
"""Draws the page's icons, web/icons/icon-192.png and icon-512.png, with the
desktop icon's drawing (packaging/make_icon.py). Rerun when it changes; the PNGs
are committed (drawing them takes half a minute)."""
import pathlib
import sys

HERE = pathlib.Path(__file__).resolve().parent
SIZES = (192, 512)


def main():
    sys.path.insert(0, str(HERE.parent / "packaging"))
    import make_icon as icon
    out = HERE / "icons"
    out.mkdir(exist_ok=True)
    for size in SIZES:
        (out / f"icon-{size}.png").write_bytes(icon.png(size, icon.render(size)))


if __name__ == "__main__":
    main()
