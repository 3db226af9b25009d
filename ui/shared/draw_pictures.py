#!/usr/bin/env python3
"""Draws the program's pictures as 16-colour PNG files beside this script.

    python3 ui/shared/draw_pictures.py

Only the standard library is used, so the pictures can be drawn again on any
machine and come out byte for byte the same.
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

# The usual 16-colour palette.
BLACK, MAROON, GREEN, OLIVE, NAVY, PURPLE, TEAL, SILVER = range(8)
GREY, RED, LIME, YELLOW, BLUE, MAGENTA, CYAN, WHITE = range(8, 16)
STANDARD = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]


def write_png(path, pixels, palette):
    """pixels: rows of palette indices (0..15); written as 4-bit indexed PNG."""
    height, width = len(pixels), len(pixels[0])
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        padded = list(row) + [0] * (width % 2)
        for i in range(0, len(padded), 2):
            raw.append(padded[i] << 4 | padded[i + 1])

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 4, 3, 0, 0, 0))
    png += chunk(b"PLTE", b"".join(bytes(c) for c in palette))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as out:
        out.write(png)


def scaled(pixels, factor):
    return [[p for p in row for _ in range(factor)] for row in pixels for _ in range(factor)]


# ---- program icon -----------------------------------------------------------

KVALMARK_STRIPES = (PURPLE, MAGENTA, BLACK)
# The games program's icon is its sibling's in other colours.
GAMES_STRIPES = (TEAL, CYAN, BLACK)


def icon(n=32, stripes=KVALMARK_STRIPES):
    """A raised light-grey frame around a sunken field of diagonal stripes,
    n pixels square, in the proportions of the 32-pixel design."""
    img = [[SILVER] * n for _ in range(n)]
    for y in range(n):
        for x in range(n):
            if x in (0, n - 1) or y in (0, n - 1):
                img[y][x] = BLACK
            elif x == 1 or y == 1:
                img[y][x] = WHITE if x < n - 2 and y < n - 2 else GREY
            elif x == n - 2 or y == n - 2:
                img[y][x] = GREY
    lo = n * 6 // 32  # the sunken field, edges included
    hi = n - 1 - lo
    stripe = max(2, n * 3 // 32)  # two pixels at least, to read as stripes
    for y in range(lo, hi + 1):
        for x in range(lo, hi + 1):
            if x == lo or y == lo:
                img[y][x] = GREY if x < hi and y < hi else WHITE
            elif x == hi or y == hi:
                img[y][x] = WHITE
            elif x == lo + 1 or y == lo + 1 or x == hi - 1 or y == hi - 1:
                img[y][x] = BLACK
            else:
                # stripes along the diagonal from upper left to lower right
                img[y][x] = stripes[((x - y) // stripe) % 3]
    return img


# ---- exit-door picture --------------------------------------------------------

def exit_door(n=20):
    """An open doorway on olive, n pixels square, drawn on the 20-pixel
    design's grid: lines stay one pixel wide at every size. The grey disabled
    twin stands beside it."""
    def at(v):  # a place on the 20-pixel grid, at n pixels; half up
        return (v * n + 10) // 20

    def grid(v):  # a pixel at n back on the 20-pixel grid
        return v * 20 // n

    img = [[OLIVE] * n for _ in range(n)]
    floor, bottom = at(18), n - 1
    for x in range(at(2), at(18)):               # the grey floor
        for y in range(floor, bottom):
            img[y][x] = GREY
        img[bottom][x] = GREY if x % 2 else SILVER
    for x in range(at(7), at(14)):               # the green sign above the door
        for y in range(at(1), at(4)):
            img[y][x] = GREEN
    for x in range(at(9), at(12)):               # its light, a row at least
        for y in range(at(2), max(at(3), at(2) + 1)):
            img[y][x] = LIME
    left, right, top = at(6), at(15), at(5)
    for y in range(top, floor):                  # the dark-blue frame
        img[y][left] = img[y][right] = NAVY
    for x in range(left, right + 1):
        img[top][x] = NAVY
    for y in range(top + 1, floor):              # the lit opening
        for x in range(left + 1, right):
            img[y][x] = WHITE if grid(x) > 10 and grid(y) > 8 else CYAN
    for y in range(top + 1, floor):              # the door leaf, swung open
        for x in range(at(2), left + 1):
            gx, gy = grid(x), grid(y)
            if 6 + (6 - gx) // 2 <= gy <= 17 - (6 - gx) // 3:
                img[y][x] = MAGENTA if (x + y) % 2 else PURPLE
    disabled = [[GREY if p in (BLACK, NAVY, PURPLE, GREEN, MAROON, TEAL) else
                 OLIVE if p == OLIVE else
                 WHITE if p in (WHITE, CYAN, LIME, YELLOW) else
                 SILVER for p in row] for row in img]
    return [a + b for a, b in zip(img, disabled)]


# ---- logo -------------------------------------------------------------------

LOGO_W, LOGO_H = 302, 76
# black, white, pure red and thirteen darker reds
LOGO_PALETTE = [(0, 0, 0), (255, 255, 255), (255, 0, 0)] + [
    (240 - 16 * i, 0, 0) for i in range(13)]
L_BLACK, L_WHITE, L_RED = 0, 1, 2


def arc(cx, cy, rx, ry, start, end, steps=10):
    return [(cx + rx * math.cos(math.radians(a)), cy + ry * math.sin(math.radians(a)))
            for a in (start + (end - start) * i / steps for i in range(steps + 1))]


def letter_strokes(factor=1.0):
    """The skeletons of "Kvalmark" as polylines: cap height 10..62, x-height 30
    at 120 ppi, all of it times `factor`."""
    strokes = []
    x = 14
    strokes += [[(x, 12), (x - 1, 36), (x, 62)], [(x + 26, 12), (x + 12, 30), (x + 2, 38)],
                [(x + 8, 34), (x + 18, 48), (x + 28, 62)]]                      # K
    x = 54
    strokes += [[(x, 32), (x + 6, 48), (x + 11, 62), (x + 17, 46), (x + 22, 32)]]  # v
    x = 88
    strokes += [arc(x + 10, 47, 11, 14, -20, 340, 16), [(x + 22, 32), (x + 22, 56), (x + 26, 62)]]  # a
    x = 124
    strokes += [[(x + 2, 10), (x + 1, 40), (x + 3, 58), (x + 8, 62)]]          # l
    x = 142
    strokes += [[(x, 62), (x, 32)], arc(x + 9, 42, 9, 9, 180, 360, 8) + [(x + 18, 62)],
                arc(x + 27, 42, 9, 9, 180, 360, 8) + [(x + 36, 62)]]             # m
    x = 190
    strokes += [arc(x + 10, 47, 11, 14, -20, 340, 16), [(x + 22, 32), (x + 22, 56), (x + 26, 62)]]  # a
    x = 226
    strokes += [[(x, 62), (x, 32)], arc(x + 12, 44, 12, 11, 190, 300, 6)]       # r
    x = 252
    strokes += [[(x, 10), (x, 62)], [(x + 22, 30), (x + 10, 40), (x + 2, 46)],
                [(x + 7, 42), (x + 16, 52), (x + 26, 62)]]                      # k
    if factor == 1.0:
        return strokes
    return [[(px * factor, py * factor) for px, py in stroke] for stroke in strokes]


def distance_to_segment(px, py, a, b):
    (ax, ay), (bx, by) = a, b
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy
    t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / length2))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def logo(factor=1.0):
    """Rounded white letters with a black outline and dark-red shading, on
    red; drawn at `factor` times its 120-ppi size, not enlarged from it."""
    segments = [(s[i], s[i + 1]) for s in letter_strokes(factor) for i in range(len(s) - 1)]
    pen, outline, shadow = 4.2 * factor, 6.2 * factor, (3 * factor, 3 * factor)
    reach = 8 * factor
    width, height = round(LOGO_W * factor), round(LOGO_H * factor)

    def nearest(px, py):
        best = 99.0
        for a, b in segments:
            if (min(a[0], b[0]) - reach <= px <= max(a[0], b[0]) + reach and
                    min(a[1], b[1]) - reach <= py <= max(a[1], b[1]) + reach):
                best = min(best, distance_to_segment(px, py, a, b))
        return best

    img = [[L_RED] * width for _ in range(height)]
    for y in range(height):
        for x in range(width):
            d = nearest(x + 0.5, y + 0.5)
            if d <= pen:
                img[y][x] = L_WHITE
            elif d <= outline:
                img[y][x] = L_BLACK
            else:
                s = nearest(x + 0.5 - shadow[0], y + 0.5 - shadow[1])
                if s <= outline:
                    # deeper red towards the middle of the shadow
                    img[y][x] = 3 + min(12, int(12 * (1 - s / outline)) + 1)
    return img


def main():
    # 16, 22, 24 and 48 drawn at their own size, so that the outlines stay
    # one pixel wide; the larger ones are the 32-pixel picture enlarged pixel
    # for pixel.
    for name, stripes in (("kvalmark", KVALMARK_STRIPES), ("kvalmark-games", GAMES_STRIPES)):
        base = icon(stripes=stripes)
        write_png(os.path.join(HERE, "%s-icon.png" % name), base, STANDARD)
        for size in (16, 22, 24, 48):
            write_png(os.path.join(HERE, "%s-icon-%d.png" % (name, size)), icon(size, stripes),
                      STANDARD)
        for factor in (2, 4, 8):
            write_png(os.path.join(HERE, "%s-icon-%d.png" % (name, 32 * factor)),
                      scaled(base, factor), STANDARD)
    # The pictures of the windows, drawn for 120 ppi and anew for 96 and 144
    # (100 % and 150 %), where enlarging by 0.8 or 1.2 pixel by pixel would
    # make lines of two widths.
    write_png(os.path.join(HERE, "exit-door.png"), exit_door(), STANDARD)
    write_png(os.path.join(HERE, "logo.png"), logo(), LOGO_PALETTE)
    for dpi in (96, 144):
        write_png(os.path.join(HERE, "exit-door-%d.png" % dpi), exit_door(20 * dpi // 120),
                  STANDARD)
        write_png(os.path.join(HERE, "logo-%d.png" % dpi), logo(dpi / 120), LOGO_PALETTE)


if __name__ == "__main__":
    main()
