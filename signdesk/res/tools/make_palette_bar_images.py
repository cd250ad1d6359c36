#!/usr/bin/env python3
"""Writes the palette bar's button pictures into images/: the scroll buttons (back one,
forward one: a triangle; back and forward a page: a triangle against a bar), 6 x 7 each;
the no-colour button (a white cell crossed out in red) and the options button (four colour
cells), 10 x 10 each. The pictures are 24-bit BMPs on button grey, drawn in black, so that
a mapped bitmap takes the system's colours."""
import os
import sys

from bmp24 import bmp24

GREY, BLACK, WHITE, RED = (192, 192, 192), (0, 0, 0), (255, 255, 255), (255, 0, 0)


class Picture:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[GREY] * w for _ in range(h)]

    def set(self, x, y, c=BLACK):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def box(self, x0, y0, x1, y1, c=BLACK, fill=None):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                edge = x in (x0, x1) or y in (y0, y1)
                if edge:
                    self.set(x, y, c)
                elif fill:
                    self.set(x, y, fill)

    def mirrored(self):
        out = Picture(self.w, self.h)
        out.px = [list(reversed(row)) for row in self.px]
        return out

    def bmp(self):
        return bmp24(self.w, self.h, self.px)


def back(page):
    """A triangle pointing left, its tip at column 1 (column 2 with the page bar at 0)."""
    p = Picture(6, 7)
    tip = 2 if page else 1
    for row in range(7):
        half = 3 - abs(row - 3)  # 0 at the top and bottom rows, 3 in the middle
        for x in range(tip + 3 - half, tip + 4):
            p.set(x, row)
        if page:
            p.set(0, row)
    return p


def no_colour():
    p = Picture(10, 10)
    p.box(0, 0, 9, 9, fill=WHITE)
    for i in range(1, 9):
        p.set(i, i, RED)
        p.set(9 - i, i, RED)
    return p


def options():
    p = Picture(10, 10)
    cells = [((0, 0), RED), ((5, 0), (0, 255, 0)), ((0, 5), (0, 0, 255)), ((5, 5), (255, 255, 0))]
    for (x, y), colour in cells:
        p.box(x, y, x + 4, y + 4, fill=colour)
    return p


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__),
                                                                "..", "images")
    files = {
        "palette-back.bmp": back(False),
        "palette-back-page.bmp": back(True),
        "palette-forward.bmp": back(False).mirrored(),
        "palette-forward-page.bmp": back(True).mirrored(),
        "palette-no-colour.bmp": no_colour(),
        "palette-options.bmp": options(),
    }
    for name, picture in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(picture.bmp())


if __name__ == "__main__":
    main()
