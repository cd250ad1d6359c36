#!/usr/bin/env python3
"""Draws the font-editing tool's bar (images/fontedit-tools.bmp): New Font File and Store
Glyph, 16 x 15 each, in black and navy on button grey."""
import os
import sys

from make_bar_buttons import BLACK, NAVY, WHITE, box, line, picture, write


def new_font_button():
    # A sheet with a letter A and a star of a new file.
    m = {}
    box(m, 2, 2, 11, 14, BLACK, WHITE)
    line(m, 4, 12, 6, 5, NAVY)
    line(m, 6, 5, 8, 12, NAVY)
    line(m, 5, 10, 7, 10, NAVY)
    line(m, 13, 0, 13, 4)
    line(m, 11, 2, 15, 2)
    return picture(m)


def store_glyph_button():
    # An outline going down into a font file.
    m = {}
    box(m, 3, 9, 12, 14, BLACK, WHITE)
    line(m, 5, 11, 10, 11, NAVY)
    line(m, 7, 0, 7, 6, NAVY)
    line(m, 8, 0, 8, 6, NAVY)
    line(m, 5, 4, 7, 7, NAVY)
    line(m, 10, 4, 8, 7, NAVY)
    return picture(m)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    write(os.path.join(here, "..", "..", "tools", "fontedit", "res", "images", "fontedit-tools.bmp"),
          [new_font_button(), store_glyph_button()])
    return 0


if __name__ == "__main__":
    sys.exit(main())
