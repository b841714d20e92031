#!/usr/bin/env python3
"""Draws the game's application icon: a small gunboat's bow cutting a wave, on a round badge.

Run from anywhere: python3 tools/icon/make_icon.py [OUT_FILE]
(default packaging/ironwake.png). Pure Python, so the output is the same byte for byte on
every machine.
"""
import math
import os
import struct
import sys
import zlib

SIZE = 256


def lerp(a, b, t):
    return tuple(int(round(x + (y - x) * t)) for x, y in zip(a, b))


def cover(d):
    """Coverage of a pixel whose centre is signed distance d inside a shape (antialiasing)."""
    return max(0.0, min(1.0, d + 0.5))


def inside_poly(x, y, pts):
    c = False
    j = len(pts) - 1
    for i in range(len(pts)):
        xi, yi = pts[i]
        xj, yj = pts[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            c = not c
        j = i
    return c


def seg_dist(px, py, ax, ay, bx, by):
    vx, vy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy)))
    return math.hypot(px - ax - t * vx, py - ay - t * vy)


def poly_sdf(x, y, pts):
    d = min(seg_dist(x, y, *pts[i - 1], *pts[i]) for i in range(len(pts)))
    return d if inside_poly(x, y, pts) else -d


HULL = [(52, 150), (204, 150), (186, 178), (70, 178)]
CABIN = [(96, 150), (96, 118), (150, 118), (164, 150)]
GUN = [(150, 126), (200, 112), (202, 118), (152, 134)]

SKY_TOP, SKY_LOW = (28, 44, 78), (236, 128, 58)
SEA_TOP, SEA_LOW = (18, 92, 128), (8, 34, 58)
HULL_COL, CABIN_COL, GUN_COL, FOAM = (44, 48, 56), (214, 216, 220), (30, 32, 36), (240, 248, 255)
RIM = (250, 176, 46)


def wave(x):
    return 166 + 7 * math.sin(x / 17.0) + 3 * math.sin(x / 5.3 + 1.0)


def pixel(px, py):
    x, y = px + 0.5, py + 0.5
    r = math.hypot(x - SIZE / 2, y - SIZE / 2)
    badge = cover(118 - r)
    if badge <= 0:
        return (0, 0, 0, 0)
    w = wave(x)
    if y < w:
        col = lerp(SKY_TOP, SKY_LOW, max(0.0, y - 20) / (w - 20))
        sun = cover(26 - math.hypot(x - 78, y - 92))
        col = lerp(col, (255, 222, 120), sun * 0.9)
    else:
        col = lerp(SEA_TOP, SEA_LOW, min(1.0, (y - w) / 70))
    for pts, c in ((GUN, GUN_COL), (CABIN, CABIN_COL), (HULL, HULL_COL)):
        a = cover(poly_sdf(x, y, pts))
        if a > 0:
            col = lerp(col, c, a)
    # Foam where the wave meets the hull, and a bow wave ahead of it.
    foam = cover(2.2 - abs(y - w)) if 44 < x < 214 else 0.0
    foam = max(foam, cover(3.0 - seg_dist(x, y, 204, 152, 226, 168)))
    col = lerp(col, FOAM, foam)
    ring = cover(7 - abs(r - 112))
    col = lerp(col, RIM, ring)
    return col + (int(round(255 * badge)),)


def png(width, height, rows):
    raw = b"".join(b"\0" + bytes(v for p in row for v in p) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    root = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "packaging", "ironwake.png")
    rows = [[pixel(x, y) for x in range(SIZE)] for y in range(SIZE)]
    with open(out, "wb") as f:
        f.write(png(SIZE, SIZE, rows))
    print(out)


if __name__ == "__main__":
    main()
