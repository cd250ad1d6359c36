#!/usr/bin/env python3
"""Writes the trace tool's pictures into signdesk/tools/trace/res/images/: its options bar (trace-tools.bmp, 16 x 15
each: trace, settings, node display, mask mode, automatic reduction) and the labels of its two
fields (trace-label-colours.bmp, trace-label-percent.bmp, 20 x 15: the colour count and the
reduction's percentage). Same form as the selection tools'."""
import os
import sys

from make_select_images import BLACK, BLUE, WHITE, Picture, side_by_side


def staircase(p):
    # A pixel staircase with the smooth outline traced over it.
    for i in range(5):
        p.box(2 + 2 * i, 12 - 2 * i, 3 + 2 * i, 13, BLACK, fill=BLACK)
    for i in range(11):
        p.set(2 + i, 11 - i, BLUE)
        p.set(3 + i, 11 - i, BLUE)


def trace():
    p = Picture(16, 15)
    staircase(p)
    return p


def settings():
    p = Picture(16, 15)
    for y, knob in ((3, 4), (7, 10), (11, 7)):
        p.hline(2, 13, y)
        p.box(knob - 1, y - 1, knob + 1, y + 1, BLACK, fill=WHITE)
    return p


def nodes():
    p = Picture(16, 15)
    for i in range(12):
        p.set(2 + i, 11 - (i * i) // 14, BLUE)
    for x, y in ((2, 11), (8, 9), (13, 2)):
        p.box(x - 1, y - 1, x + 1, y + 1, BLACK, fill=WHITE)
    return p


def mask():
    p = Picture(16, 15)
    p.box(1, 1, 14, 13, BLACK, fill=WHITE)
    for y in range(4, 11):
        half = 3 - abs(y - 7) // 2
        p.hline(7 - half, 8 + half, y)
    return p


def automatic():
    p = Picture(16, 15)
    colours = [(255, 0, 0), (0, 160, 0), (0, 0, 255), (255, 255, 0)]
    for i, c in enumerate(colours):
        p.box(1 + 3 * i, 2, 3 + 3 * i, 6, BLACK, fill=c)
    # An arrow down to two colours.
    p.vline(7, 7, 9)
    p.hline(6, 8, 8)
    p.box(4, 10, 6, 13, BLACK, fill=BLACK)
    p.box(9, 10, 11, 13, BLACK, fill=WHITE)
    return p


def label_colours():
    p = Picture(20, 15)
    for i, c in enumerate([(255, 0, 0), (0, 160, 0), (0, 0, 255)]):
        p.box(2 + 5 * i, 4, 5 + 5 * i, 10, BLACK, fill=c)
    return p


def label_percent():
    p = Picture(20, 15)
    p.box(4, 3, 6, 5)
    p.box(12, 9, 14, 11)
    for i in range(10):
        p.set(13 - i, 2 + i)
    return p


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__),
                                                                "..", "..", "tools", "trace", "res", "images")
    bar = side_by_side([trace(), settings(), nodes(), mask(), automatic()])
    for name, picture in (("trace-tools.bmp", bar), ("trace-label-colours.bmp", label_colours()),
                          ("trace-label-percent.bmp", label_percent())):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(picture.bmp())


if __name__ == "__main__":
    main()
