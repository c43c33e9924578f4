#!/usr/bin/env python3
"""Writes images larger than the program can hold, into the folder given:
valid PNG files of 16384 x 16384 and 30000 x 30000 pixels (1-bit grey, so the
files stay small) and a BMP whose header claims 60000 x 60000 pixels."""
import os
import struct
import sys
import zlib


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def write_png(path, side):
    row = b"\0" * (1 + (side + 7) // 8)  # filter byte 0, every pixel black
    deflate = zlib.compressobj(9)
    data = b"".join(deflate.compress(row) for _ in range(side)) + deflate.flush()
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 1, 0, 0, 0, 0)))
        out.write(chunk(b"IDAT", data))
        out.write(chunk(b"IEND", b""))


def write_bmp(path, side):
    pixels = b"\0" * 64  # far fewer than the header claims
    offset = 14 + 40
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, side, side, 1, 24, 0, 0, 2835, 2835, 0, 0)
    with open(path, "wb") as out:
        out.write(header + info + pixels)


folder = sys.argv[1]
os.makedirs(folder, exist_ok=True)
write_png(os.path.join(folder, "large-16384.png"), 16384)
write_png(os.path.join(folder, "large-30000.png"), 30000)
write_bmp(os.path.join(folder, "large-60000.bmp"), 60000)
