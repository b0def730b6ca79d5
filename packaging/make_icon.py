#!/usr/bin/env python3
"""Draws the game's icon: a ball climbing between obstacle bars on a night-blue
tile. Writes the scalable icon (icons/tapclimb.svg), the PNG sizes of the icon
theme (icons/tapclimb-N.png) and the window icon the game loads from its
content (content/Icon.png). Rerun to change them; the outputs are committed.

One list of shapes in unit coordinates (y down) serves both: the SVG states it,
and the PNGs sample it 4x4 times per pixel."""
import math
import pathlib
import struct
import zlib

HERE = pathlib.Path(__file__).resolve().parent
SIZES = (48, 64, 128, 256)
WINDOW_ICON_SIZE = 128
SAMPLES = 4

TILE = (0.04, 0.04, 0.92, 0.92, 0.16)  # x, y, width, height, corner radius
TOP, BOTTOM = (22, 32, 74), (64, 28, 96)  # the tile's vertical gradient
BARS = (  # x, y, width, height, colour: obstacles on alternating sides, climbing upwards
    (0.14, 0.20, 0.40, 0.08, (255, 196, 61)),
    (0.46, 0.42, 0.40, 0.08, (70, 214, 190)),
    (0.14, 0.64, 0.40, 0.08, (255, 110, 120)),
)
# The ball came up from the bottom right and heads up and to the left, through
# the gap beside the middle bar; its trail fades behind it.
TRAIL = [(0.66 + 0.035 * i, 0.62 + 0.055 * i, 0.062 - 0.008 * i, 0.55 - 0.08 * i) for i in range(1, 6)]
BALL = (0.66, 0.62, 0.09)  # centre and radius
BALL_LIT, BALL_SHADE = (255, 255, 255), (196, 200, 220)


def mix(a, b, k):
    return tuple(a[i] + (b[i] - a[i]) * k for i in range(3))


def inside_rounded(u, v, x, y, w, h, r):
    cx, cy = min(max(u, x + r), x + w - r), min(max(v, y + r), y + h - r)
    return (u - cx) ** 2 + (v - cy) ** 2 <= r * r


def sample(u, v):
    """The colour and coverage (0 or 1) at one point of the unit square."""
    if not inside_rounded(u, v, *TILE):
        return (0, 0, 0), 0.0
    c = mix(TOP, BOTTOM, (v - TILE[1]) / TILE[3])
    for x, y, w, h, colour in BARS:
        if inside_rounded(u, v, x, y, w, h, h / 2):
            c = colour
    for tx, ty, r, k in TRAIL:
        if (u - tx) ** 2 + (v - ty) ** 2 <= r * r:
            c = mix(c, (255, 255, 255), k)
    bx, by, br = BALL
    d2 = (u - bx) ** 2 + (v - by) ** 2
    if d2 <= br * br:
        # Lit from the top left, as the SVG's radial gradient.
        lx, ly = bx - br * 0.35, by - br * 0.35
        c = mix(BALL_LIT, BALL_SHADE, min(1.0, math.hypot(u - lx, v - ly) / (br * 1.35)))
    return c, 1.0


def render(size):
    rows = []
    n = SAMPLES
    for py in range(size):
        row = []
        for px in range(size):
            acc, cover = [0.0, 0.0, 0.0], 0.0
            for sy in range(n):
                for sx in range(n):
                    c, a = sample((px + (sx + 0.5) / n) / size, (py + (sy + 0.5) / n) / size)
                    if a:
                        cover += 1
                        for i in range(3):
                            acc[i] += c[i]
            if cover == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append(tuple(round(a / cover) for a in acc) + (round(255 * cover / (n * n)),))
        rows.append(row)
    return rows


def png(size, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    raw = b"".join(b"\0" + bytes(c for p in row for c in p) for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def hexcolour(c):
    return "#%02x%02x%02x" % tuple(round(x) for x in c)


def svg():
    s = 256  # the SVG's own units: the unit square scaled to 256
    f = lambda x: "%g" % round(x * s, 3)
    x, y, w, h, r = TILE
    out = [
        '<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">',
        "  <defs>",
        '    <linearGradient id="ground" x1="0" y1="0" x2="0" y2="1">',
        f'      <stop offset="0" stop-color="{hexcolour(TOP)}"/>',
        f'      <stop offset="1" stop-color="{hexcolour(BOTTOM)}"/>',
        "    </linearGradient>",
        '    <radialGradient id="ball" cx="0.325" cy="0.325" r="0.675" fx="0.325" fy="0.325">',
        f'      <stop offset="0" stop-color="{hexcolour(BALL_LIT)}"/>',
        f'      <stop offset="1" stop-color="{hexcolour(BALL_SHADE)}"/>',
        "    </radialGradient>",
        "  </defs>",
        f'  <rect x="{f(x)}" y="{f(y)}" width="{f(w)}" height="{f(h)}" rx="{f(r)}" fill="url(#ground)"/>',
    ]
    for bx, by, bw, bh, colour in BARS:
        out.append(f'  <rect x="{f(bx)}" y="{f(by)}" width="{f(bw)}" height="{f(bh)}" rx="{f(bh / 2)}" '
                   f'fill="{hexcolour(colour)}"/>')
    for tx, ty, tr, k in TRAIL:
        out.append(f'  <circle cx="{f(tx)}" cy="{f(ty)}" r="{f(tr)}" fill="#ffffff" fill-opacity="{k:g}"/>')
    bx, by, br = BALL
    out.append(f'  <circle cx="{f(bx)}" cy="{f(by)}" r="{f(br)}" fill="url(#ball)"/>')
    out.append("</svg>")
    return "\n".join(out) + "\n"


def main():
    icons = HERE / "icons"
    icons.mkdir(exist_ok=True)
    (icons / "tapclimb.svg").write_text(svg())
    for size in SIZES:
        data = png(size, render(size))
        (icons / f"tapclimb-{size}.png").write_bytes(data)
        if size == WINDOW_ICON_SIZE:
            (HERE.parent / "content" / "Icon.png").write_bytes(data)


if __name__ == "__main__":
    main()
