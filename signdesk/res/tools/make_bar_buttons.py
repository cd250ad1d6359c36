#!/usr/bin/env python3
"""Adds the buttons of the program's own commands to the frame's tool-bar pictures in images/:
Output (the output sheet) and Cut Design at the end of the standard bar (app-tools.bmp), the
transformation tool after the selection tool, the alignment tool, the distortion tools, the
font-editing tool, the dimension-line tool, the stripe, shadow and measuring tools and the fill,
transparency and colouring tools at the end of the Tools bar (sign-tools.bmp). Buttons are
16 x 15, drawn in
black and navy on button grey. Run again, it redraws its own buttons and keeps the others."""
import os
import struct
import sys

from bmp24 import bmp24

GREY, BLACK, WHITE, NAVY = (192, 192, 192), (0, 0, 0), (255, 255, 255), (0, 0, 128)
W, H = 16, 15


def read_bmp24(path):
    data = open(path, "rb").read()
    offset = struct.unpack_from("<I", data, 10)[0]
    w, h = struct.unpack_from("<ii", data, 18)
    stride = (w * 3 + 3) & ~3
    px = []
    for y in range(h):
        row = data[offset + (h - 1 - y) * stride:][: w * 3]
        px.append([(row[3 * x + 2], row[3 * x + 1], row[3 * x]) for x in range(w)])
    return w, h, px


def buttons(path):
    w, h, px = read_bmp24(path)
    return [[row[i * W:(i + 1) * W] for row in px] for i in range(w // W)]


def write(path, pics):
    px = [sum((p[y] for p in pics), []) for y in range(H)]
    open(path, "wb").write(bmp24(W * len(pics), H, px))


def picture(marks):
    p = [[GREY] * W for _ in range(H)]
    for (x, y), c in marks.items():
        if 0 <= x < W and 0 <= y < H:
            p[y][x] = c
    return p


def line(m, x0, y0, x1, y1, c=BLACK):
    n = max(abs(x1 - x0), abs(y1 - y0), 1)
    for i in range(n + 1):
        m[(round(x0 + (x1 - x0) * i / n), round(y0 + (y1 - y0) * i / n))] = c


def box(m, x0, y0, x1, y1, c=BLACK, fill=None):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            if fill is not None:
                m[(x, y)] = fill
    line(m, x0, y0, x1, y0, c)
    line(m, x0, y1, x1, y1, c)
    line(m, x0, y0, x0, y1, c)
    line(m, x1, y0, x1, y1, c)


def output_button():
    # A cutter: the body with its roll of media, the sheet coming out.
    m = {}
    box(m, 1, 4, 14, 9, BLACK, GREY)
    line(m, 2, 6, 13, 6, NAVY)
    box(m, 4, 10, 11, 14, BLACK, WHITE)
    line(m, 5, 12, 10, 12, NAVY)
    box(m, 5, 1, 10, 3, BLACK, WHITE)
    return picture(m)


def cut_button():
    # A knife blade drawing a cut line across the sheet.
    m = {}
    box(m, 1, 8, 14, 14, BLACK, WHITE)
    for x in range(3, 13, 2):
        m[(x, 11)] = NAVY
    line(m, 8, 10, 13, 1)
    line(m, 9, 10, 14, 2)
    line(m, 13, 1, 14, 2)
    return picture(m)


def transform_button():
    # A circular arrow round a small square.
    m = {}
    box(m, 5, 5, 10, 10, NAVY)
    for x, y in [(3, 3), (4, 2), (5, 1), (6, 1), (7, 1), (8, 1), (9, 1), (10, 1), (11, 2),
                 (12, 3), (13, 4), (13, 5), (13, 6), (13, 7), (12, 12), (11, 13), (10, 13),
                 (5, 13), (4, 13), (3, 12), (2, 11), (2, 10), (2, 9), (2, 8)]:
        m[(x, y)] = BLACK
    line(m, 11, 6, 13, 8)
    line(m, 15, 6, 13, 8)
    return picture(m)


def align_button():
    # Three bars lined up at their left edges against a line.
    m = {}
    line(m, 2, 1, 2, 13)
    box(m, 3, 2, 13, 4, BLACK, NAVY)
    box(m, 3, 6, 9, 8, BLACK, NAVY)
    box(m, 3, 10, 11, 12, BLACK, NAVY)
    return picture(m)


def distort_button():
    # A square bent into a bulging cushion.
    m = {}
    for x in range(2, 14):
        bulge = round(2 * (1 - ((x - 7.5) / 5.5) ** 2))
        m[(x, 2 - bulge + 1)] = BLACK
        m[(x, 12 + bulge - 1)] = BLACK
    for y in range(3, 12):
        bulge = round(2 * (1 - ((y - 7) / 5) ** 2))
        m[(2 - bulge + 1, y)] = BLACK
        m[(13 + bulge - 1, y)] = BLACK
    line(m, 4, 7, 11, 7, NAVY)
    line(m, 7, 4, 7, 10, NAVY)
    return picture(m)


def font_edit_button():
    # A letter A in a cell between its base and em lines.
    m = {}
    line(m, 1, 2, 14, 2, NAVY)
    line(m, 1, 13, 14, 13, NAVY)
    line(m, 4, 12, 8, 3)
    line(m, 8, 3, 12, 12)
    line(m, 6, 9, 10, 9)
    return picture(m)


def dimline_button():
    # A measured span: two extension lines and an arrowed line between them.
    m = {}
    line(m, 2, 3, 2, 12)
    line(m, 13, 3, 13, 12)
    line(m, 3, 7, 12, 7, NAVY)
    for d in (1, 2):
        m[(3 + d, 7 - d)] = NAVY
        m[(3 + d, 7 + d)] = NAVY
        m[(12 - d, 7 - d)] = NAVY
        m[(12 - d, 7 + d)] = NAVY
    return picture(m)


def stripe_button():
    # A square cut into bands.
    m = {}
    for y in (2, 3, 6, 7, 10, 11):
        line(m, 2, y, 13, y)
    line(m, 2, 12, 13, 12, NAVY)
    return picture(m)


def shadow_button():
    # A white square before its dark shadow.
    m = {}
    box(m, 5, 1, 14, 10, BLACK, NAVY)
    box(m, 1, 4, 10, 13, BLACK, WHITE)
    return picture(m)


def measure_button():
    # A box with its diagonals and a ruler's ticks along the bottom.
    m = {}
    box(m, 2, 2, 13, 9)
    line(m, 2, 2, 13, 9, NAVY)
    line(m, 2, 9, 13, 2, NAVY)
    line(m, 1, 13, 14, 13)
    for x in range(2, 14, 3):
        line(m, x, 11, x, 12)
    return picture(m)


def fill_button():
    # A square filled from white to navy.
    m = {}
    for x in range(3, 13):
        g = round(255 * (1 - (x - 3) / 9))
        for y in range(3, 12):
            m[(x, y)] = (g, g, min(255, g + 128 * (x - 3) // 9))
    box(m, 2, 2, 13, 12)
    return picture(m)


def transparency_button():
    # Two overlapping squares, the upper one see-through (its part over the other dotted).
    m = {}
    box(m, 1, 1, 9, 9, BLACK, NAVY)
    for y in range(6, 14):
        for x in range(6, 15):
            if (x + y) % 2 == 0 and x <= 9 and y <= 9:
                m[(x, y)] = WHITE
    box(m, 6, 6, 14, 13)
    return picture(m)


def coloring_button():
    # A dropper over a navy drop.
    m = {}
    line(m, 2, 13, 9, 6)
    line(m, 3, 13, 10, 6)
    box(m, 9, 2, 13, 6, BLACK, NAVY)
    line(m, 8, 4, 11, 7)
    return picture(m)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    images = os.path.join(here, "..", "images")
    app = os.path.join(images, "app-tools.bmp")
    standard = buttons(app)[:8]
    write(app, standard + [output_button(), cut_button()])

    sign = os.path.join(images, "sign-tools.bmp")
    tools = buttons(sign)
    if len(tools) >= 8:  # already made: select, transformation, ..., alignment, distortion, ...
        tools = [tools[0]] + tools[2:7]
    write(sign, [tools[0], transform_button()] + tools[1:6]
          + [align_button(), distort_button(), font_edit_button(), dimline_button(),
             stripe_button(), shadow_button(), measure_button(), fill_button(),
             transparency_button(), coloring_button()])
    return 0


if __name__ == "__main__":
    sys.exit(main())
