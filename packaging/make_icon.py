#!/usr/bin/env python3
"""Draws the game's icon (tapclimb.png, 128x128): a ball climbing between
obstacles on a night-blue ground. Rerun to change it; the PNG is committed."""
import math
import pathlib
import struct
import zlib

SIZE = 128


def pixel(x, y):
    u, v = (x + 0.5) / SIZE, (y + 0.5) / SIZE
    # Rounded-square tile, so the icon has a clean edge on any background.
    cx, cy = min(max(u, 0.12), 0.88), min(max(v, 0.12), 0.88)
    if math.hypot(u - cx, v - cy) > 0.12:
        return (0, 0, 0, 0)
    top, bottom = (22, 32, 74), (64, 28, 96)
    r, g, b = (int(top[i] + (bottom[i] - top[i]) * v) for i in range(3))
    # Obstacle bars, alternating sides, climbing upwards.
    for left, y0, colour in ((True, 0.18, (255, 196, 61)), (False, 0.40, (70, 214, 190)),
                             (True, 0.62, (255, 110, 120))):
        x0, x1 = (0.10, 0.52) if left else (0.48, 0.90)
        if x0 <= u <= x1 and y0 <= v <= y0 + 0.07:
            r, g, b = colour
    # The ball's trail, then the ball.
    for i in range(1, 6):
        tx, ty = 0.52 + 0.035 * i, 0.80 - 0.05 * i
        if math.hypot(u - tx, v - ty) < 0.06 - 0.008 * i:
            k = 0.55 - 0.08 * i
            r, g, b = (int(c + (255 - c) * k) for c in (r, g, b))
    d = math.hypot(u - 0.46, v - 0.82)
    if d < 0.085:
        shade = 1.0 - 0.35 * max(0.0, (u - 0.46) + (v - 0.82)) / 0.085
        r, g, b = (int(255 * shade),) * 3
    return (r, g, b, 255)


def png(width, height, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    raw = b"".join(b"\0" + bytes(c for p in row for c in p) for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    rows = [[pixel(x, y) for x in range(SIZE)] for y in range(SIZE)]
    out = pathlib.Path(__file__).resolve().parent / "tapclimb.png"
    out.write_bytes(png(SIZE, SIZE, rows))


if __name__ == "__main__":
    main()
