#!/usr/bin/env python3
"""Draws the bitmaps of the graphic text editor's buttons as 16 by 16 RGBA PNG files beside this
script: the font attributes (normal, bold, italic, underscore, raised, lowered) and the three line
alignments. Run it again after changing a drawing."""
import os

from pngwrite import write_png as png

SIZE = 16
INK = (0, 0, 0, 255)
PAPER = (0, 0, 0, 0)


def blank():
    return [[PAPER for _ in range(SIZE)] for _ in range(SIZE)]


# Letters of 7 rows, '#' inked; drawn at (x, y) of their upper-left corner, rows top down.
LETTERS = {
    "N": ["#...#", "##..#", "#.#.#", "#.#.#", "#..##", "#...#", "#...#"],
    "B": ["####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."],
    "I": ["..###", "...#.", "...#.", "..#..", "..#..", ".#...", "###.."],
    "U": ["#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
}


def letter(img, ch, x, y, bold=False):
    for r, row in enumerate(LETTERS[ch]):
        for c, mark in enumerate(row):
            if mark == "#":
                img[y + r][x + c] = INK
                if bold:
                    img[y + r][x + c + 1] = INK


def glyph(ch, bold=False, underline=False):
    img = blank()
    letter(img, ch, 5 if not bold else 4, 3, bold)
    if underline:
        for x in range(3, 13):
            img[12][x] = INK
    return img


def arrow(up):
    # A filled triangle over a stem.
    img = blank()
    for r in range(6):
        y = 2 + r if up else 13 - r
        for x in range(7 - r, 9 + r):
            img[y][x] = INK
    for y in range(8, 14) if up else range(2, 8):
        for x in (7, 8):
            img[y][x] = INK
    return img


def aligned(mode):
    # Four lines of different lengths, flush left, centred or flush right.
    img = blank()
    for i, length in enumerate((12, 8, 12, 6)):
        y = 3 + 3 * i
        if mode == 0:
            start = 2
        elif mode == 1:
            start = 2 + (12 - length) // 2
        else:
            start = 14 - length
        for x in range(start, start + length):
            img[y][x] = INK
    return img


here = os.path.dirname(os.path.abspath(__file__))
images = {
    "te_normal.png": glyph("N"),
    "te_bold.png": glyph("B", bold=True),
    "te_italic.png": glyph("I"),
    "te_underscore.png": glyph("U", underline=True),
    "te_raised.png": arrow(True),
    "te_lowered.png": arrow(False),
    "te_left.png": aligned(0),
    "te_center.png": aligned(1),
    "te_right.png": aligned(2),
}
for name, pixels in images.items():
    png(os.path.join(here, name), pixels)
