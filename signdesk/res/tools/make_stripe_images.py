#!/usr/bin/env python3
"""Writes the pictures of the stripe and shadow tools into signdesk/tools/effects/res/images/: the stripe tool's bar
(stripe-tools.bmp, 16 x 15 each: parallel bands, radial sectors, rings, apply) with the labels
of its fields (stripe-label-<id>.bmp, 20 x 15: count, width, width step, gap, gap step, angle,
centre x, centre y), and the shadow tool's bar (shadow-tools.bmp: flat, cast and extruded
shadow, sharp corners, grown outline, gap, create) with the labels of its offsets and scale
(shadow-label-<id>.bmp, 24 x 15). Same form as the selection tools' pictures."""
import math
import os
import sys

from make_select_images import BLACK, WHITE, Picture, side_by_side

GLYPHS = {  # 5 x 7, rows top to bottom
    'N': ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    'W': ["10001", "10001", "10001", "10101", "10101", "10101", "01010"],
    'G': ["01110", "10001", "10000", "10111", "10001", "10001", "01110"],
    'X': ["10001", "10001", "01010", "00100", "01010", "10001", "10001"],
    'Y': ["10001", "10001", "01010", "00100", "00100", "00100", "00100"],
    '+': ["00000", "00100", "00100", "11111", "00100", "00100", "00000"],
    '%': ["11001", "11010", "00010", "00100", "01000", "01011", "10011"],
}


def text_label(text, width=20):
    """Flush right, two columns from the edge, next to the field it names."""
    p = Picture(width, 15)
    x = width - 2 - (6 * len(text) - 1)
    for ch in text:
        for r, row in enumerate(GLYPHS[ch]):
            for c, bit in enumerate(row):
                if bit == '1':
                    p.set(x + c, 4 + r)
        x += 6
    return p


def angle_label():
    p = Picture(20, 15)
    p.hline(6, 17, 11)
    for i in range(9):
        p.set(6 + i, 11 - i)
    for a in range(0, 9):
        t = math.radians(45 * a / 8)
        p.set(round(6 + 6 * math.cos(t)), round(11 - 6 * math.sin(t)))
    return p


def parallel():
    p = Picture(16, 15)
    for y in (2, 3, 6, 7, 10, 11):
        p.hline(1, 14, y)
    return p


def radial():
    p = Picture(16, 15)
    cx, cy = 7.5, 7
    for k in range(8):
        if k % 2:
            continue
        for s in range(12):
            a = 2 * math.pi * (k + s / 12) / 8
            for r in range(1, 7):
                p.set(round(cx + r * math.cos(a)), round(cy - r * math.sin(a)))
    return p


def rings():
    p = Picture(16, 15)
    for r in (2, 5):
        for i in range(64):
            a = 2 * math.pi * i / 64
            p.set(round(7.5 + r * math.cos(a)), round(7 - r * math.sin(a)))
    return p


def apply_stripes():
    p = Picture(16, 15)
    # A square cut into bands, with a check mark over it.
    for y in (3, 4, 7, 8, 11, 12):
        p.hline(1, 9, y)
    for i in range(4):
        p.set(10 + i // 2, 9 + i // 2, BLACK)
    for i in range(6):
        p.set(12 + i // 2, 10 - i)
    return p


def shadow_box(kind):
    p = Picture(16, 15)
    if kind == 0:  # flat: a copy behind, moved
        p.box(5, 1, 14, 9, fill=BLACK)
        p.box(1, 5, 10, 13, fill=WHITE)
    elif kind == 1:  # cast: a copy laid on the floor
        for i in range(5):
            p.hline(3 + i, 15 - i // 2, 13 - i)
        p.box(1, 3, 6, 13, fill=WHITE)
    else:  # extruded: a block swept back
        p.box(5, 1, 14, 9, fill=BLACK)
        for i in range(5):
            p.set(1 + i, 5 - i)
            p.set(10 + i, 5 - i)
            p.set(10 + i, 13 - i)
        p.box(1, 5, 10, 13, fill=WHITE)
    return p


def sharp_corner():
    p = Picture(16, 15)
    p.hline(2, 13, 3)
    p.vline(13, 3, 13)
    p.hline(2, 10, 6)
    p.vline(10, 6, 13)
    return p


def grown_outline():
    p = Picture(16, 15)
    p.box(4, 4, 11, 10, fill=WHITE)
    for x in range(2, 14, 2):
        p.set(x, 1)
        p.set(x, 13)
    for y in range(1, 14, 2):
        p.set(1, y)
        p.set(14, y)
    return p


def gap():
    p = Picture(16, 15)
    p.box(5, 1, 14, 9, fill=BLACK)
    p.box(2, 4, 11, 12, c=WHITE, fill=WHITE)
    p.box(3, 5, 10, 11, fill=WHITE)
    return p


def create():
    p = Picture(16, 15)
    p.box(5, 1, 14, 9, fill=BLACK)
    p.box(1, 5, 10, 13, fill=WHITE)
    p.hline(3, 8, 9)
    p.vline(5, 7, 11)
    return p


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__),
                                                                "..", "..", "tools", "effects", "res", "images")
    files = {
        "stripe-tools.bmp": side_by_side([parallel(), radial(), rings(), apply_stripes()]),
        "stripe-label-302.bmp": text_label("N"),
        "stripe-label-303.bmp": text_label("W"),
        "stripe-label-304.bmp": text_label("W+"),
        "stripe-label-305.bmp": text_label("G"),
        "stripe-label-306.bmp": text_label("G+"),
        "stripe-label-307.bmp": angle_label(),
        "stripe-label-308.bmp": text_label("X"),
        "stripe-label-309.bmp": text_label("Y"),
        "shadow-tools.bmp": side_by_side([shadow_box(0), shadow_box(1), shadow_box(2),
                                          sharp_corner(), grown_outline(), gap(), create()]),
        "shadow-label-295.bmp": text_label("X", 24),
        "shadow-label-296.bmp": text_label("Y", 24),
        "shadow-label-297.bmp": text_label("%", 24),
    }
    for name, picture in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(picture.bmp())


if __name__ == "__main__":
    main()
