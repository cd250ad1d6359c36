#!/usr/bin/env python3
"""Writes the fill, transparency and colouring tools' pictures into signdesk/tools/effects/res/images/: the fill tools'
bar (fill-tools.bmp, 16 x 15 each: linear, conical, radial, polygonal and star fountains, a
texture from a file), the label of the star ratio field (fill-label-291.bmp, 20 x 15: a
percent sign) and the colouring tool's cursors (coloring-cursor-238.cur: a dropper picking,
coloring-cursor-350.cur: the same with a plus for the inner object). Same form as the
selection tools'."""
import math
import os
import sys

from make_select_images import Cursor, Picture, side_by_side

NAVY = (0, 0, 128)
WHITE = (255, 255, 255)


def shade(p, value):
    """A grey of value 0..1 from white to black."""
    g = round(255 * (1 - value))
    return (g, g, g)


def linear():
    p = Picture(16, 15)
    for x in range(1, 15):
        p.vline(x, 2, 12, shade(p, (x - 1) / 13))
    p.box(1, 2, 14, 12)
    return p


def conical():
    p = Picture(16, 15)
    for y in range(1, 14):
        for x in range(1, 15):
            a = math.atan2(y - 7, x - 7.5)
            p.set(x, y, shade(p, abs(a) / math.pi))
    p.box(1, 1, 14, 13)
    return p


def shaped(distance):
    p = Picture(16, 15)
    for y in range(1, 14):
        for x in range(1, 15):
            d = distance(x - 7.5, y - 7)
            if d <= 1:
                p.set(x, y, shade(p, d))
    return p


def radial():
    return shaped(lambda dx, dy: math.hypot(dx, dy) / 6.5)


def polygonal():
    return shaped(lambda dx, dy: max(abs(dx), abs(dy)) / 6.5)


def star():
    def distance(dx, dy):
        r = math.hypot(dx, dy)
        a = math.atan2(dy, dx) % (2 * math.pi / 5)
        # Five points: the reach grows towards each point's direction.
        reach = 3.5 + 3.5 * abs(math.cos(a * 5 / 2))
        return r / reach
    return shaped(distance)


def texture():
    p = Picture(16, 15)
    for y in range(2, 13):
        for x in range(1, 15):
            if ((x - 1) // 3 + (y - 2) // 3) % 2 == 0:
                p.set(x, y, NAVY)
    p.box(1, 2, 14, 12)
    return p


def percent_label():
    p = Picture(20, 15)
    p.box(5, 3, 7, 5)
    p.box(12, 9, 14, 11)
    for i in range(11):
        p.set(14 - i, 2 + i)
    return p


def dropper(plus):
    """A colour dropper: its tip at the hot spot, the bulb up and to the right."""
    c = Cursor((2, 29))
    c.line(2, 29, 12, 19)
    c.line(4, 29, 13, 20)
    c.line(2, 27, 11, 18)
    for a in range(0, 63):
        c.ink.add((20 + round(5 * math.cos(a / 10)), 11 + round(5 * math.sin(a / 10))))
    c.line(11, 16, 16, 21)
    if plus:
        c.line(24, 24, 30, 24)
        c.line(27, 21, 27, 27)
    return c


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__),
                                                                "..", "..", "tools", "effects", "res", "images")
    files = {
        "fill-tools.bmp": side_by_side([linear(), conical(), radial(), polygonal(), star(),
                                        texture()]),
        "fill-label-291.bmp": percent_label(),
    }
    for name, picture in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(picture.bmp())
    for kind, plus in ((238, False), (350, True)):
        with open(os.path.join(folder, "coloring-cursor-%d.cur" % kind), "wb") as f:
            f.write(dropper(plus).cur())


if __name__ == "__main__":
    main()
