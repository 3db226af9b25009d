#!/usr/bin/env python3
"""Turns the pictures that draw_pictures.py makes into the forms that Windows
resources take: a 16-colour BMP for each bitmap and one ICO for the icon.

    win32_pictures.py bmp PICTURE.png OUT.bmp
    win32_pictures.py ico OUT.ico ICON.png...

Only the PNG files of draw_pictures.py are read: 4-bit indexed, no filters,
no interlace; anything else is refused rather than read wrongly.
"""
import struct
import sys
import zlib


def read_png(path):
    """(width, height, palette, rows of palette indices)."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit("%s: not a PNG file" % path)
    at, chunks, idat = 8, {}, b""
    while at < len(data):
        (length,) = struct.unpack(">I", data[at:at + 4])
        kind, body = data[at + 4:at + 8], data[at + 8:at + 8 + length]
        if kind == b"IDAT":
            idat += body
        else:
            chunks[kind] = body
        at += 12 + length
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", chunks[b"IHDR"])
    if (depth, colour, interlace) != (4, 3, 0):
        sys.exit("%s: only 4-bit indexed pictures are read" % path)
    plte = chunks[b"PLTE"]
    palette = [tuple(plte[i:i + 3]) for i in range(0, len(plte), 3)]
    raw = zlib.decompress(idat)
    stride = (width + 1) // 2
    rows = []
    for y in range(height):
        line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        if line[0] != 0:
            sys.exit("%s: filtered rows are not read" % path)
        row = []
        for byte in line[1:]:
            row += [byte >> 4, byte & 15]
        rows.append(row[:width])
    return width, height, palette, rows


def dib(width, height, palette, rows, with_mask):
    """A 4-bit device-independent bitmap, bottom row first; an icon's carries
    a double height and an all-opaque AND mask after its colours."""
    palette = (palette + [(0, 0, 0)] * 16)[:16]
    header = struct.pack("<IiiHHIIiiII", 40, width, height * (2 if with_mask else 1), 1, 4, 0, 0,
                         0, 0, 16, 16)
    colours = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    pixels = b""
    for row in reversed(rows):
        padded = row + [0] * (width % 2)
        line = bytes(padded[i] << 4 | padded[i + 1] for i in range(0, len(padded), 2))
        pixels += line + b"\0" * (-len(line) % 4)
    if with_mask:
        mask_line = (width + 31) // 32 * 4
        pixels += b"\0" * (mask_line * height)
    return header + colours + pixels


def write_bmp(source, target):
    width, height, palette, rows = read_png(source)
    body = dib(width, height, palette, rows, with_mask=False)
    header = struct.pack("<2sIHHI", b"BM", 14 + len(body), 0, 0, 14 + 40 + 64)
    open(target, "wb").write(header + body)


def write_ico(target, sources):
    """Small sizes as 16-colour bitmaps, which every Windows draws; 256 pixels
    as PNG, as Windows stores its own large icons."""
    images = []
    for source in sources:
        width, height, palette, rows = read_png(source)
        body = open(source, "rb").read() if width >= 256 else dib(width, height, palette, rows,
                                                                    with_mask=True)
        images.append((width, height, body))
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for width, height, body in images:
        colours = 0 if width >= 256 else 16
        out += struct.pack("<BBBBHHII", width % 256, height % 256, colours, 0, 1, 4, len(body),
                           offset)
        offset += len(body)
    out += b"".join(body for _, _, body in images)
    open(target, "wb").write(out)


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "bmp":
        write_bmp(sys.argv[2], sys.argv[3])
    elif len(sys.argv) >= 4 and sys.argv[1] == "ico":
        write_ico(sys.argv[2], sys.argv[3:])
    else:
        sys.exit(__doc__)
