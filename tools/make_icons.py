#!/usr/bin/env python3
"""Draws the application icons: a square in #36586b with rounded transparent corners and a white "M".

The same design as the program's default window icon, scaled from its 32 x 32 grid.
Usage: python3 tools/make_icons.py   (writes 32x32.png, 128x128.png, 128x128@2x.png into icons/)
"""
import math
import os
import struct
import zlib

GRID = 32.0
CORNER_RADIUS = 6.0
STROKE_HALF_WIDTH = 1.75
STROKES = [((9.5, 23.0), (9.5, 9.0)), ((9.5, 9.0), (16.0, 18.0)),
           ((16.0, 18.0), (22.5, 9.0)), ((22.5, 9.0), (22.5, 23.0))]
BLUE = (0x36, 0x58, 0x6B)
SAMPLES = 4


def distance_to_segment(px, py, a, b):
    dx, dy = b[0] - a[0], b[1] - a[1]
    t = max(0.0, min(1.0, ((px - a[0]) * dx + (py - a[1]) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (a[0] + t * dx), py - (a[1] + t * dy))


def inside_rounded_square(x, y):
    lo, hi = CORNER_RADIUS, GRID - CORNER_RADIUS
    cx, cy = min(max(x, lo), hi), min(max(y, lo), hi)
    return math.hypot(x - cx, y - cy) <= CORNER_RADIUS


def on_letter(x, y):
    return any(distance_to_segment(x, y, a, b) <= STROKE_HALF_WIDTH for a, b in STROKES)


def draw(size):
    scale = GRID / size
    rows = []
    for y in range(size):
        row = bytearray([0])  # filter type: none
        for x in range(size):
            colour, covered = [0.0, 0.0, 0.0], 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    px = (x + (sx + 0.5) / SAMPLES) * scale
                    py = (y + (sy + 0.5) / SAMPLES) * scale
                    if not inside_rounded_square(px, py):
                        continue
                    covered += 1
                    source = (255, 255, 255) if on_letter(px, py) else BLUE
                    for c in range(3):
                        colour[c] += source[c]
            if covered == 0:
                row += bytes(4)
            else:
                row += bytes(round(colour[c] / covered) for c in range(3))
                row.append(round(255 * covered / (SAMPLES * SAMPLES)))
        rows.append(bytes(row))
    return b"".join(rows)


def png(size):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(draw(size), 9)) + chunk(b"IEND", b""))


def main():
    here = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "icons")
    for name, size in (("32x32.png", 32), ("128x128.png", 128), ("128x128@2x.png", 256)):
        with open(os.path.join(here, name), "wb") as out:
            out.write(png(size))


if __name__ == "__main__":
    main()
