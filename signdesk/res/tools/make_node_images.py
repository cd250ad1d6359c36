#!/usr/bin/env python3
"""Writes the node tools' pictures into signdesk/tools/node/res/images/: the node tool's options bar (node-tools.bmp,
16 x 15 each: plain node editing, the eight one-click and drag sub-modes (corner, rounding,
snap a line to the cross-hair, delete lines, break and join, curve, line and intersection
between two nodes), corner rounding, smoothing), the labels of its two fields
(node-label-radius.bmp, node-label-tolerance.bmp, 18 x 15), the freehand tool's bar
(node-freehand-tools.bmp: back to node editing) and the cursors (node-cursor-<id>.cur): an
arrow with a sign of what a click does there. Same form as the selection tools'."""
import math
import os
import sys

from make_select_images import BLACK, WHITE, Cursor, Picture, side_by_side

BLUE = (0, 0, 128)


def line(p, x0, y0, x1, y1, c=BLACK):
    n = max(abs(x1 - x0), abs(y1 - y0), 1)
    for i in range(n + 1):
        p.set(round(x0 + (x1 - x0) * i / n), round(y0 + (y1 - y0) * i / n), c)


def curve(p, a, b, c, d, colour=BLACK):
    for i in range(41):
        t = i / 40
        u = 1 - t
        x = u * u * u * a[0] + 3 * u * u * t * b[0] + 3 * u * t * t * c[0] + t * t * t * d[0]
        y = u * u * u * a[1] + 3 * u * u * t * b[1] + 3 * u * t * t * c[1] + t * t * t * d[1]
        p.set(round(x), round(y), colour)


def node(p, x, y, filled=True):
    p.box(x - 1, y - 1, x + 1, y + 1, fill=BLACK if filled else WHITE)


def node_edit():
    p = Picture(16, 15)
    curve(p, (1, 12), (3, 2), (12, 2), (14, 12))
    node(p, 2, 11)
    node(p, 13, 11, False)
    return p


def corner():
    p = Picture(16, 15)
    line(p, 2, 13, 2, 3)
    line(p, 2, 3, 13, 3)
    node(p, 2, 3)
    return p


def rounding():
    p = Picture(16, 15)
    line(p, 2, 13, 2, 8)
    line(p, 7, 3, 13, 3)
    curve(p, (2, 8), (2, 5), (4, 3), (7, 3))
    return p


def snap_line():
    p = Picture(16, 15)
    line(p, 1, 7, 14, 7, BLUE)
    line(p, 7, 1, 7, 13, BLUE)
    line(p, 2, 12, 13, 3)
    return p


def delete_lines():
    p = Picture(16, 15)
    line(p, 2, 12, 6, 3)
    line(p, 10, 3, 14, 12)
    for i in range(5):
        p.set(6 + i, 6 + i)
        p.set(10 - i, 6 + i)
    return p


def break_join():
    p = Picture(16, 15)
    line(p, 1, 11, 6, 7)
    line(p, 9, 7, 14, 11)
    node(p, 6, 7)
    node(p, 9, 7, False)
    return p


def between(kind):
    p = Picture(16, 15)
    node(p, 2, 11)
    node(p, 13, 11)
    if kind == "curve":
        curve(p, (2, 11), (4, 2), (11, 2), (13, 11))
    elif kind == "line":
        line(p, 2, 11, 13, 11)
    else:  # the corner where the neighbours' lines cross
        line(p, 2, 11, 7, 2)
        line(p, 7, 2, 13, 11)
    return p


def round_corner():
    p = Picture(16, 15)
    line(p, 2, 13, 2, 9)
    line(p, 6, 3, 13, 3)
    curve(p, (2, 9), (2, 6), (3, 3), (6, 3))
    p.box(9, 8, 13, 12, fill=WHITE)
    p.set(11, 10)
    return p


def smooth():
    p = Picture(16, 15)
    curve(p, (1, 10), (5, 2), (10, 14), (14, 6))
    return p


def label_radius():
    p = Picture(18, 15)
    # A quarter circle with its radius.
    for i in range(13):
        a = math.pi / 2 * i / 12
        p.set(round(3 + 10 * math.sin(a)), round(13 - 10 * math.cos(a)))
    line(p, 3, 13, 10, 6, BLUE)
    return p


def label_tolerance():
    p = Picture(18, 15)
    # A wavy line between two bounds.
    line(p, 1, 4, 16, 4, BLUE)
    line(p, 1, 10, 16, 10, BLUE)
    for x in range(1, 17):
        p.set(x, round(7 + 2.5 * math.sin(x / 2.0)))
    return p


def cursor(kind):
    """The arrow of every node cursor, with its sign at the lower right."""
    c = Cursor((1, 1))
    c.line(1, 1, 1, 16)
    c.line(1, 1, 12, 12)
    c.line(1, 16, 5, 12)
    c.line(5, 12, 12, 12)
    if kind == 134:  # nothing under the pointer: the arrow alone
        pass
    elif kind == 135:  # break the joint
        c.line(14, 22, 18, 22)
        c.line(21, 22, 25, 22)
        c.line(19, 18, 19, 20)
        c.line(20, 24, 20, 26)
    elif kind == 136:  # join two ends
        c.line(14, 22, 26, 22)
        c.line(20, 19, 20, 25)
    elif kind == 137:  # a point: a small square
        c.line(16, 18, 22, 18)
        c.line(22, 18, 22, 24)
        c.line(22, 24, 16, 24)
        c.line(16, 24, 16, 18)
    elif kind == 138:  # the outline: a short curve
        for i in range(13):
            t = i / 12
            c.ink.add((14 + i, round(25 - 8 * t * (1 - t) * 2)))
    elif kind == 140:  # inside a closed path: a filled square
        for y in range(18, 25):
            c.line(16, y, 22, y)
    elif kind in (150, 151, 152, 158):  # the freehand pencil, with its sign
        c = Cursor((2, 29))
        c.line(2, 29, 5, 22)
        c.line(2, 29, 9, 26)
        c.line(5, 22, 20, 7)
        c.line(9, 26, 24, 11)
        c.line(20, 7, 24, 11)
        if kind == 151:  # onto an open end or the stroke's start: a ring
            for i in range(24):
                a = 2 * math.pi * i / 24
                c.ink.add((round(25 + 4 * math.cos(a)), round(25 + 4 * math.sin(a))))
        elif kind == 152:  # erasing back: a cross
            c.line(21, 21, 29, 29)
            c.line(29, 21, 21, 29)
        elif kind == 158:  # onto an outline: a short line
            c.line(20, 27, 30, 23)
    return c


CURSORS = (134, 135, 136, 137, 138, 140, 150, 151, 152, 158)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__),
                                                                "..", "..", "tools", "node", "res", "images")
    bar = side_by_side([node_edit(), corner(), rounding(), snap_line(), delete_lines(),
                        break_join(), between("curve"), between("line"), between("corner"),
                        round_corner(), smooth()])
    pictures = {"node-tools.bmp": bar, "node-label-radius.bmp": label_radius(),
                "node-label-tolerance.bmp": label_tolerance(),
                "node-freehand-tools.bmp": node_edit()}
    for name, picture in pictures.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(picture.bmp())
    for kind in CURSORS:
        with open(os.path.join(folder, "node-cursor-%d.cur" % kind), "wb") as f:
            f.write(cursor(kind).cur())


if __name__ == "__main__":
    main()
