#!/usr/bin/env python3
"""Draws the page's icons, web/icons/icon-192.png and icon-512.png, with the
desktop icon's drawing (packaging/make_icon.py). Rerun when it changes; the PNGs
are committed (drawing them takes half a minute)."""
import importlib.util
import pathlib

HERE = pathlib.Path(__file__).resolve().parent
SIZES = (192, 512)


def main():
    spec = importlib.util.spec_from_file_location("make_icon", HERE.parent / "packaging" / "make_icon.py")
    icon = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(icon)
    out = HERE / "icons"
    out.mkdir(exist_ok=True)
    for size in SIZES:
        (out / f"icon-{size}.png").write_bytes(icon.png(size, icon.render(size)))


if __name__ == "__main__":
    main()
