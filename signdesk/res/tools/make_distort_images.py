#!/usr/bin/env python3
"""Writes the distortion tools' and the guide-line tool's pictures into signdesk/tools/distort/res/images/: the
distortion tools' bar (distort-tools.bmp, 16 x 15 each: the perspective, envelope, sphere
and sphere-envelope tools, reset, accept, fit the circle to the box), the labels of its fields (distort-label-356.bmp: bitmap cells; distort-label-268.bmp:
the sphere angle; 20 x 15), the sphere-envelope button alone (distort-fit-358.bmp), the
guide-line tool's cursor (guide-cursor-360.cur: a cross with a turning arrow) and the mark
shown where its turn is anchored (guide-anchor-361.ico). Same form as the selection tools'."""
import math
import os
import struct
import sys

from make_select_images import Cursor, Picture, side_by_side


def arc(p, cx, cy, r, a0, a1, steps=24):
    for i in range(steps + 1):
        a = a0 + (a1 - a0) * i / steps
        p.set(round(cx + r * math.cos(a)), round(cy - r * math.sin(a)))


def perspective():
    p = Picture(16, 15)
    corners = [(5, 2), (10, 2), (14, 12), (1, 12)]
    for (x0, y0), (x1, y1) in zip(corners, corners[1:] + corners[:1]):
        n = max(abs(x1 - x0), abs(y1 - y0))
        for i in range(n + 1):
            p.set(round(x0 + (x1 - x0) * i / n), round(y0 + (y1 - y0) * i / n))
    return p


def envelope():
    p = Picture(16, 15)
    for x in range(1, 15):
        wave = round(1.5 * math.sin((x - 1) / 13 * 2 * math.pi))
        p.set(x, 2 + wave)
        p.set(x, 12 + wave)
    p.vline(1, 2, 12)
    p.vline(14, 2, 12)
    p.box(7, 6, 8, 7)
    return p


def sphere():
    p = Picture(16, 15)
    arc(p, 7.5, 7, 6.5, 0, 2 * math.pi, 64)
    for x in range(3, 13):
        p.set(x, round(7 + 2.5 * math.sin((x - 3) / 9 * math.pi)))
    return p


def env_sphere():
    p = Picture(16, 15)
    arc(p, 7.5, 7, 6.5, 0, 2 * math.pi, 64)
    p.box(5, 5, 10, 9)
    return p


def reset():
    p = Picture(16, 15)
    # A dashed frame with a counter-clockwise arrow: back to the box at rest.
    arc(p, 8, 7, 5, 0.3, 2 * math.pi - 0.6)
    p.hline(11, 14, 5)
    p.vline(14, 2, 5)
    return p


def accept():
    p = Picture(16, 15)
    for i in range(5):
        p.set(2 + i, 7 + i)
        p.set(2 + i, 8 + i)
    for i in range(9):
        p.set(6 + i, 11 - i)
        p.set(6 + i, 12 - i)
    return p


def fit_box():
    p = Picture(16, 15)
    p.box(2, 1, 13, 12)
    arc(p, 7.5, 6.5, 7.5, 0, 2 * math.pi, 64)
    return p


def cells_label():
    p = Picture(20, 15)
    p.box(2, 2, 16, 12)
    p.vline(7, 2, 12)
    p.vline(12, 2, 12)
    p.hline(2, 16, 7)
    return p


def angle_label():
    p = Picture(20, 15)
    p.hline(2, 16, 12)
    for i in range(11):
        p.set(2 + i, 12 - i)
    arc(p, 2, 12, 8, 0, math.pi / 4, 12)
    return p


def guide_cursor():
    c = Cursor((15, 15))
    c.line(15, 8, 15, 22)
    c.line(8, 15, 22, 15)
    # A quarter turn round the cross.
    points = [(round(15 + 11 * math.cos(a / 10)), round(15 - 11 * math.sin(a / 10)))
              for a in range(0, 16)]
    for (x0, y0), (x1, y1) in zip(points, points[1:]):
        c.line(x0, y0, x1, y1)
    ex, ey = points[-1]
    c.line(ex, ey, ex + 3, ey + 3)
    c.line(ex, ey, ex + 4, ey - 1)
    return c


def anchor_icon():
    """A 32 x 32 icon, 24 bits: a pin whose point is at (15, 26), black with a white rim."""
    ink = set((15, y) for y in range(12, 27))
    for a in range(64):
        t = 2 * math.pi * a / 64
        for r in range(0, 6):
            ink.add((round(15 + r * math.cos(t)), round(8 + r * math.sin(t))))
    rim = set()
    for x, y in ink:
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                q = (x + dx, y + dy)
                if q not in ink and 0 <= q[0] < 32 and 0 <= q[1] < 32:
                    rim.add(q)
    xor, mask = b"", b""
    for y in range(31, -1, -1):
        bits = 0
        for x in range(32):
            if (x, y) in ink:
                xor += bytes((0, 0, 0))
            elif (x, y) in rim:
                xor += bytes((255, 255, 255))
            else:
                xor += bytes((0, 0, 0))
                bits |= 1 << (31 - x)
        mask += struct.pack(">I", bits)
    header = struct.pack("<IiiHHIIiiII", 40, 32, 64, 1, 24, 0, len(xor) + len(mask), 0, 0, 0, 0)
    image = header + xor + mask
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", 32, 32, 0, 0, 1, 24, len(image), 6 + 16)
    return directory + entry + image


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__),
                                                                "..", "..", "tools", "distort", "res", "images")
    pictures = {
        "distort-tools.bmp": side_by_side([perspective(), envelope(), sphere(), env_sphere(), reset(),
                                            accept(), fit_box()]).bmp(),
        "distort-label-356.bmp": cells_label().bmp(),
        "distort-label-268.bmp": angle_label().bmp(),
        "distort-fit-358.bmp": fit_box().bmp(),
    }
    for name, data in pictures.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
    with open(os.path.join(folder, "guide-cursor-360.cur"), "wb") as f:
        f.write(guide_cursor().cur())
    with open(os.path.join(folder, "guide-anchor-361.ico"), "wb") as f:
        f.write(anchor_icon())


if __name__ == "__main__":
    main()
