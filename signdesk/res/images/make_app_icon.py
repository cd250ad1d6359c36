#!/usr/bin/env python3
"""Writes signdesk's own icon beside this script: a navy sign board with rounded corners and
a white rim, a yellow five-pointed star on it. app.ico holds it at 16, 32 and 48 pixels, 32-bit
with alpha (and the mask that older readers use); app-<size>.png hold it at the sizes of the
desktop's icon theme, 16 to 256 pixels. Every size is drawn from the shapes themselves, none
scaled from another; edges are covered 4 x 4 times per pixel.

    python3 make_app_icon.py
"""
import math
import os
import struct
import zlib

SIZES = (16, 32, 48)
THEME_SIZES = (16, 32, 48, 64, 128, 256)
NAVY = (20, 48, 120)
RIM = (235, 240, 250)
YELLOW = (255, 200, 0)
SAMPLES = 4


def in_rounded_box(x, y, left, top, right, bottom, radius):
    if x < left or x > right or y < top or y > bottom:
        return False
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def star(cx, cy, outer, inner):
    points = []
    for i in range(10):
        r = outer if i % 2 == 0 else inner
        a = -math.pi / 2 + i * math.pi / 5
        points.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return points


def in_polygon(x, y, points):
    inside = False
    for (x1, y1), (x2, y2) in zip(points, points[1:] + points[:1]):
        if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
            inside = not inside
    return inside


def colour_at(x, y, size):
    """The colour of the point (x, y) in pixel units, None outside the board."""
    edge = size / 16.0
    radius = 3 * edge
    if not in_rounded_box(x, y, 0.5 * edge, 0.5 * edge, size - 0.5 * edge, size - 0.5 * edge,
                          radius):
        return None
    if not in_rounded_box(x, y, 1.5 * edge, 1.5 * edge, size - 1.5 * edge, size - 1.5 * edge,
                          radius - edge):
        return RIM
    if in_polygon(x, y, star(size / 2, size / 2 + 0.5 * edge, 5.6 * edge, 2.3 * edge)):
        return YELLOW
    return NAVY


def picture(size):
    """Rows top-down of (r, g, b, a)."""
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            total = [0, 0, 0]
            hits = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    c = colour_at(px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES, size)
                    if c is not None:
                        hits += 1
                        for k in range(3):
                            total[k] += c[k]
            if hits == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append(tuple(round(t / hits) for t in total) +
                           (round(255 * hits / SAMPLES ** 2),))
        rows.append(row)
    return rows


def image(size):
    rows = picture(size)
    colour = bytearray()
    mask = bytearray()
    stride = ((size + 31) // 32) * 4
    for row in reversed(rows):  # bottom-up
        bits = bytearray(stride)
        for x, (r, g, b, a) in enumerate(row):
            colour += bytes((b, g, r, a))
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(colour) + len(mask),
                         0, 0, 0, 0)
    return header + bytes(colour) + bytes(mask)


def png(size):
    """The picture as an 8-bit RGBA PNG, written the same way on every run."""
    raw = bytearray()
    for row in picture(size):
        raw.append(0)  # no filter
        for pixel in row:
            raw += bytes(pixel)

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for size in THEME_SIZES:
        with open(os.path.join(here, "app-%d.png" % size), "wb") as f:
            f.write(png(size))
    images = [image(s) for s in SIZES]
    out = struct.pack("<HHH", 0, 1, len(images))
    at = 6 + 16 * len(images)
    for size, data in zip(SIZES, images):
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(data), at)
        at += len(data)
    for data in images:
        out += data
    with open(os.path.join(here, "app.ico"), "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
