#!/usr/bin/env python3
"""Writes the dimension lines' pictures into images/: the dimension-line tool's options bar
(dimline-tools.bmp, 16 x 15 each: horizontal, vertical and aligned new lines, measuring path
pieces) and the icons of the properties page (32 x 32, 24 bits: the three kinds, the open and
the closed arrow). Same form as the selection tools'."""
import os
import struct
import sys

from make_select_images import Picture, side_by_side


def line(points, x0, y0, x1, y1):
    n = max(abs(x1 - x0), abs(y1 - y0), 1)
    for i in range(n + 1):
        points.add((round(x0 + (x1 - x0) * i / n), round(y0 + (y1 - y0) * i / n)))


def horizontal(scale=1):
    s = scale
    ink = set()
    line(ink, 2 * s, 3 * s, 2 * s, 11 * s)
    line(ink, 13 * s, 3 * s, 13 * s, 11 * s)
    line(ink, 2 * s, 5 * s, 13 * s, 5 * s)
    for d in range(1, 3 * s):
        ink.add((2 * s + d, 5 * s - d // 2))
        ink.add((2 * s + d, 5 * s + d // 2))
        ink.add((13 * s - d, 5 * s - d // 2))
        ink.add((13 * s - d, 5 * s + d // 2))
    return ink


def vertical(scale=1):
    return {(y, x) for x, y in horizontal(scale)}


def aligned(scale=1):
    s = scale
    ink = set()
    line(ink, 2 * s, 12 * s, 5 * s, 13 * s)
    line(ink, 11 * s, 2 * s, 14 * s, 3 * s)
    line(ink, 3 * s, 11 * s, 12 * s, 2 * s)
    for d in range(1, 3 * s):
        ink.add((3 * s + d, 11 * s - d + d // 2))
        ink.add((12 * s - d, 2 * s + d - d // 2))
    return ink


def measure():
    ink = set()
    line(ink, 1, 12, 14, 12)
    line(ink, 1, 12, 1, 9)
    line(ink, 14, 12, 14, 9)
    line(ink, 3, 6, 12, 6)
    for d in range(1, 3):
        ink.update({(3 + d, 6 - d), (3 + d, 6 + d), (12 - d, 6 - d), (12 - d, 6 + d)})
    return ink


def open_arrow(scale=2):
    ink = set()
    line(ink, 2, 15, 29, 15)
    line(ink, 29, 15, 20, 8)
    line(ink, 29, 15, 20, 22)
    return ink


def closed_arrow(scale=2):
    ink = set()
    line(ink, 2, 15, 20, 15)
    for x in range(20, 30):
        h = round((29 - x) * 7 / 9)
        line(ink, x, 15 - h, x, 15 + h)
    return ink


def button(ink):
    p = Picture(16, 15)
    for x, y in ink:
        p.set(x, y)
    return p


def icon(ink):
    """A 32 x 32 icon, 24 bits: black ink on a transparent ground."""
    xor, mask = b"", b""
    for y in range(31, -1, -1):
        bits = 0
        for x in range(32):
            xor += bytes((0, 0, 0))
            if (x, y) not in ink:
                bits |= 1 << (31 - x)
        mask += struct.pack(">I", bits)
    header = struct.pack("<IiiHHIIiiII", 40, 32, 64, 1, 24, 0, len(xor) + len(mask), 0, 0, 0, 0)
    image = header + xor + mask
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", 32, 32, 0, 0, 1, 24, len(image), 6 + 16)
    return directory + entry + image


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__),
                                                                "..", "images")
    bar = side_by_side([button(horizontal()), button(vertical()), button(aligned()),
                        button(measure())])
    with open(os.path.join(folder, "dimline-tools.bmp"), "wb") as f:
        f.write(bar.bmp())
    icons = {
        "dimline-horizontal.ico": horizontal(2),
        "dimline-vertical.ico": vertical(2),
        "dimline-aligned.ico": aligned(2),
        "dimline-arrow-open.ico": open_arrow(),
        "dimline-arrow-closed.ico": closed_arrow(),
    }
    for name, ink in icons.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(icon(ink))


if __name__ == "__main__":
    main()
