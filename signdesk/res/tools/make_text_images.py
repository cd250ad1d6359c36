#!/usr/bin/env python3
"""Writes the text tool's pictures into signdesk/tools/text/res/images/: its options bar (text-tools.bmp, 16 x 15
each: align left, centre, right, vertical writing, spacing shown in percent) and the labels of
its fields (text-label-*.bmp: line pitch, word spacing, aspect, character spacing, baseline
shift, italic angle). Same form as the selection tools' pictures."""
import os
import sys

from make_select_images import Picture, side_by_side

SMALL = {  # 3 x 5, rows top to bottom
    'A': ["010", "101", "111", "101", "101"],
    'V': ["101", "101", "101", "101", "010"],
    'W': ["101", "101", "101", "111", "101"],
    'a': ["000", "011", "101", "101", "011"],
    'b': ["100", "110", "101", "101", "110"],
    'I': ["111", "010", "010", "010", "111"],
    '%': ["101", "001", "010", "100", "101"],
}


def text(p, s, x, y):
    for ch in s:
        if ch != ' ':
            for r, row in enumerate(SMALL[ch]):
                for c, bit in enumerate(row):
                    if bit == '1':
                        p.set(x + c, y + r)
        x += 4
    return x


def align(kind):
    p = Picture(16, 15)
    for i, width in enumerate([12, 8, 12, 6]):
        y = 3 + 3 * i
        x0 = {0: 2, 1: 2 + (12 - width) // 2, 2: 14 - width}[kind]
        p.hline(x0, x0 + width - 1, y)
    return p


def vertical():
    p = Picture(16, 15)
    text(p, "A", 6, 1)
    text(p, "b", 6, 8)
    p.vline(12, 1, 13)
    return p


def percent():
    p = Picture(16, 15)
    text(p, "%", 6, 5)
    return p


def label(width, draw):
    p = Picture(width, 15)
    draw(p)
    return p


def pitch(p):
    text(p, "A", 2, 1)
    text(p, "A", 2, 9)
    p.vline(12, 1, 13)
    p.set(11, 2)
    p.set(13, 2)
    p.set(11, 12)
    p.set(13, 12)


def words(p):
    x = text(p, "Ab", 2, 5)
    p.hline(x + 1, x + 8, 10)
    p.vline(x + 1, 8, 10)
    p.vline(x + 8, 8, 10)
    text(p, "Ab", x + 11, 5)


def aspect(p):
    text(p, "A", 2, 5)
    p.hline(7, 16, 7)
    p.set(15, 6)
    p.set(15, 8)


def spacing(p):
    text(p, "A", 2, 5)
    text(p, "V", 12, 5)
    p.hline(6, 10, 12)


def shift(p):
    p.hline(1, 18, 12)
    text(p, "a", 3, 7)
    text(p, "a", 10, 3)


def italic(p):
    for i in range(10):
        p.set(8 + i // 2, 12 - i)
    p.hline(3, 16, 13)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__),
                                                                "..", "..", "tools", "text", "res", "images")
    bar = side_by_side([align(0), align(1), align(2), vertical(), percent()])
    with open(os.path.join(folder, "text-tools.bmp"), "wb") as f:
        f.write(bar.bmp())
    for name, width, draw in [("pitch", 20, pitch), ("words", 55, words), ("aspect", 20, aspect),
                              ("spacing", 20, spacing), ("shift", 20, shift),
                              ("italic", 20, italic)]:
        with open(os.path.join(folder, "text-label-%s.bmp" % name), "wb") as f:
            f.write(label(width, draw).bmp())


if __name__ == "__main__":
    main()
