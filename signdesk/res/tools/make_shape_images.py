#!/usr/bin/env python3
"""Writes the shape tools' pictures into signdesk/tools/shape/res/images/: the regular-shape tool's options bar
(shape-tools.bmp, 16 x 15 each: drawing from the centre, across the circle, in a rectangle;
polygon, ellipse, star; the corner option) and the cursor of drawing a new shape
(shape-cursor-159.cur: a cross with a small polygon). Same form as the selection tools'."""
import math
import os
import sys

from make_select_images import Cursor, Picture, side_by_side


def ring(p, cx, cy, rx, ry, steps=48):
    for i in range(steps):
        a = 2 * math.pi * i / steps
        p.set(round(cx + rx * math.cos(a)), round(cy + ry * math.sin(a)))


def polyline(p, points):
    for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            p.set(round(x0 + (x1 - x0) * i / n), round(y0 + (y1 - y0) * i / n))


def regular(cx, cy, r, n, inner=None):
    points = []
    for i in range(n):
        a = math.pi / 2 + 2 * math.pi * i / n
        points.append((cx + r * math.cos(a), cy - r * math.sin(a)))
        if inner:
            b = a + math.pi / n
            points.append((cx + inner * math.cos(b), cy - inner * math.sin(b)))
    return [(round(x), round(y)) for x, y in points]


def from_centre():
    p = Picture(16, 15)
    ring(p, 8, 7, 6, 6)
    p.set(8, 7)
    p.hline(8, 14, 7)
    return p


def across_circle():
    p = Picture(16, 15)
    ring(p, 8, 7, 6, 6)
    for i in range(13):
        p.set(2 + i, 13 - i)
    return p


def in_rectangle():
    p = Picture(16, 15)
    for x in range(1, 15, 2):
        p.set(x, 1)
        p.set(x, 13)
    for y in range(1, 14, 2):
        p.set(1, y)
        p.set(14, y)
    ring(p, 8, 7, 5, 4)
    return p


def polygon():
    p = Picture(16, 15)
    polyline(p, regular(8, 7, 6, 5))
    return p


def ellipse():
    p = Picture(16, 15)
    ring(p, 8, 7, 7, 5)
    return p


def star():
    p = Picture(16, 15)
    polyline(p, regular(8, 8, 7, 5, 3))
    return p


def corner():
    p = Picture(16, 15)
    p.hline(2, 9, 3)
    p.vline(13, 7, 13)
    # A rounded corner joining the two edges.
    for i in range(9):
        a = math.pi / 2 * i / 8
        p.set(round(9 + 4 * math.sin(a)), round(7 - 4 * math.cos(a)))
    return p


def create_cursor():
    c = Cursor((15, 15))
    c.line(15, 5, 15, 25)
    c.line(5, 15, 25, 15)
    for (x0, y0), (x1, y1) in zip(regular(24, 24, 5, 5), regular(24, 24, 5, 5)[1:] +
                                  regular(24, 24, 5, 5)[:1]):
        c.line(x0, y0, x1, y1)
    return c


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__),
                                                                "..", "..", "tools", "shape", "res", "images")
    bar = side_by_side([from_centre(), across_circle(), in_rectangle(), polygon(), ellipse(),
                        star(), corner()])
    with open(os.path.join(folder, "shape-tools.bmp"), "wb") as f:
        f.write(bar.bmp())
    with open(os.path.join(folder, "shape-cursor-159.cur"), "wb") as f:
        f.write(create_cursor().cur())


if __name__ == "__main__":
    main()
