#!/usr/bin/env python3
"""Assembles the served folder of the web build: the page, the game, its content,
the manifest, the icons (web/make_icons.py draws them) and the service worker,
whose cache is named after a hash of all the rest."""
import argparse
import hashlib
import json
import pathlib
import shutil
import sys

ICON_SIZES = (192, 512)
PAGE_FILES = ("index.html", "manifest.webmanifest")
GAME_FILES = ("tapclimb.js", "tapclimb.wasm")
CONTENT_FILES = ("content.js", "content.data")


def copy_if_changed(src: pathlib.Path, dst: pathlib.Path) -> None:
    if not src.is_file():
        sys.exit(f"make_dist.py: {src}: missing")
    if dst.exists() and dst.stat().st_size == src.stat().st_size and dst.read_bytes() == src.read_bytes():
        return
    shutil.copyfile(src, dst)


def main() -> int:
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--source", required=True, type=pathlib.Path, help="the web/ folder")
    ap.add_argument("--build", required=True, type=pathlib.Path, help="where content.js/.data are")
    ap.add_argument("--game", required=True, type=pathlib.Path, help="where tapclimb.js/.wasm are")
    ap.add_argument("--out", required=True, type=pathlib.Path)
    a = ap.parse_args()

    a.out.mkdir(parents=True, exist_ok=True)
    for name in PAGE_FILES:
        copy_if_changed(a.source / name, a.out / name)
    for name in GAME_FILES:
        copy_if_changed(a.game / name, a.out / name)
    for name in CONTENT_FILES:
        copy_if_changed(a.build / name, a.out / name)
    (a.out / "icons").mkdir(exist_ok=True)
    for size in ICON_SIZES:
        copy_if_changed(a.source / "icons" / f"icon-{size}.png", a.out / "icons" / f"icon-{size}.png")

    served = sorted(PAGE_FILES + GAME_FILES + CONTENT_FILES) + [f"icons/icon-{s}.png" for s in ICON_SIZES]
    digest = hashlib.sha256()
    for name in served:
        digest.update(name.encode() + b"\0" + (a.out / name).read_bytes())
    worker = (a.source / "sw.js").read_text()
    worker = worker.replace("@VERSION@", digest.hexdigest()[:16])
    worker = worker.replace("@FILES@", json.dumps(["./"] + served))
    (a.out / "sw.js").write_text(worker)
    return 0


if __name__ == "__main__":
    sys.exit(main())
