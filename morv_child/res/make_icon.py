#!/usr/bin/env python3
"""Draws the morv_child icon and writes it as an ICO with 16, 32 and 48 pixel images in
32-bit colour (BGRA with alpha, plus the AND mask that ICO readers still expect).

The picture: a rounded square in a blue gradient with two white nodes joined by a line,
a parent and its child process. Run: python3 make_icon.py morv_child.ico
"""
import math
import struct
import sys

SIZES = (16, 32, 48)
SAMPLES = 4  # per axis, for anti-aliased edges


def rounded_square(x, y):
    r = 0.22
    cx = min(max(x, r), 1 - r)
    cy = min(max(y, r), 1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r and 0 <= x <= 1 and 0 <= y <= 1


def segment_distance(px, py, ax, ay, bx, by):
    vx, vy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy)))
    return math.hypot(px - (ax + t * vx), py - (ay + t * vy))


def glyph(x, y):
    parent = (0.36, 0.34, 0.15)
    child = (0.66, 0.68, 0.11)
    for cx, cy, r in (parent, child):
        if math.hypot(x - cx, y - cy) <= r:
            return True
    return segment_distance(x, y, parent[0], parent[1], child[0], child[1]) <= 0.045


def pixel(size, px, py):
    """BGRA of one pixel, top row first."""
    bg = fg = 0
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            x = (px + (sx + 0.5) / SAMPLES) / size
            y = (py + (sy + 0.5) / SAMPLES) / size
            if rounded_square(x, y):
                bg += 1
                if glyph(x, y):
                    fg += 1
    total = SAMPLES * SAMPLES
    if bg == 0:
        return (0, 0, 0, 0)
    t = py / max(size - 1, 1)
    base = (int(200 - 60 * t), int(120 - 40 * t), int(30 + 10 * t))  # B, G, R
    w = fg / bg
    b, g, r = (int(c * (1 - w) + 255 * w) for c in base)
    return (b, g, r, round(255 * bg / total))


def image(size):
    rows = [[pixel(size, x, y) for x in range(size)] for y in range(size)]
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    xor = b"".join(bytes(p) for row in reversed(rows) for p in row)  # bottom-up
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(mask_stride)
        for x, p in enumerate(row):
            if p[3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + xor + bytes(mask)


def ico():
    images = [image(s) for s in SIZES]
    out = struct.pack("<HHH", 0, 1, len(SIZES))
    offset = 6 + 16 * len(SIZES)
    for size, data in zip(SIZES, images):
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(images)


if __name__ == "__main__":
    with open(sys.argv[1] if len(sys.argv) > 1 else "morv_child.ico", "wb") as f:
        f.write(ico())
