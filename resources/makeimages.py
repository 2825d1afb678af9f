#!/usr/bin/env python3
"""Draws the program's icon (kalvor.png) and the colour tool's drag pointer (dragptr.png) as
small RGBA PNG files beside this script. Run it again after changing a drawing."""
import math
import os

from pngwrite import write_png as png

SIZE = 32


def blank(colour=(0, 0, 0, 0)):
    return [[colour for _ in range(SIZE)] for _ in range(SIZE)]


def icon():
    # A data window: a dark-blue frame, white plot area, red points on a fitted blue decay curve.
    img = blank((0, 0, 128, 255))
    for y in range(3, SIZE - 3):
        for x in range(3, SIZE - 3):
            img[y][x] = (255, 255, 255, 255)
    for x in range(4, SIZE - 4):
        y = int(round(6 + 19 * (1 - math.exp(-(x - 4) / 6.0))))
        for dy in (0, 1):
            img[y + dy][x] = (0, 0, 200, 255)
    for x in (6, 10, 15, 21, 26):
        y = int(round(6 + 19 * (1 - math.exp(-(x - 4) / 6.0)))) + (1 if x % 2 else -1)
        for dy in (-1, 0, 1):
            for dx in (-1, 0, 1):
                img[y + dy][x + dx] = (220, 0, 0, 255)
    return img


def pointer():
    # An arrow whose hot spot is the upper-left corner, carrying a colour swatch.
    img = blank()
    for y in range(0, 18):
        for x in range(0, y // 2 + 2):
            edge = x == 0 or x == y // 2 + 1 or y == 17
            img[y][x] = (0, 0, 0, 255) if edge else (255, 255, 255, 255)
    for y in range(16, 30):
        for x in range(14, 28):
            edge = y in (16, 29) or x in (14, 27)
            img[y][x] = (0, 0, 0, 255) if edge else (0, 160, 0, 255)
    return img


here = os.path.dirname(os.path.abspath(__file__))
png(os.path.join(here, "kalvor.png"), icon())
png(os.path.join(here, "dragptr.png"), pointer())
