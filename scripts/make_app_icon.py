#!/usr/bin/env python3
"""Draws the application icon and writes resources/app.ico.

The picture: a rounded tile in a blue gradient holding a white photo card with
a sun and two hills. Each size is drawn on its own with 4 x 4 supersampling,
so the small sizes stay crisp. Output: 64, 48, 32 and 16 pixels, 32 bits per
pixel with straight alpha and a matching AND mask.
"""
import math
import os
import struct
import sys

SIZES = (64, 48, 32, 16)
SS = 4


def lerp(a, b, t):
    return tuple(int(round(x + (y - x) * t)) for x, y in zip(a, b))


def rounded_rect(u, v, x0, y0, x1, y1, r):
    """True when (u, v) in unit coordinates lies in the rounded rectangle."""
    if u < x0 or u > x1 or v < y0 or v > y1:
        return False
    cx = min(max(u, x0 + r), x1 - r)
    cy = min(max(v, y0 + r), y1 - r)
    return (u - cx) ** 2 + (v - cy) ** 2 <= r * r


def shade(u, v, size):
    """Colour (r, g, b, a) of the point (u, v) in [0, 1]^2, or None for empty."""
    # Small sizes get a wider card and no shadow, so the motif stays legible.
    small = size <= 16
    if not rounded_rect(u, v, 0.03, 0.03, 0.97, 0.97, 0.2):
        return None
    colour = lerp((40, 170, 230), (60, 60, 200), (u + v) / 2)
    m = 0.14 if small else 0.2
    card = (m, m + 0.02, 1 - m, 1 - m + 0.02)
    if not small and rounded_rect(u - 0.025, v - 0.035, *card, 0.06):
        colour = lerp(colour, (20, 20, 60), 0.35)
    if rounded_rect(u, v, *card, 0.06):
        b = 0.045 if not small else 0.06
        inner = (card[0] + b, card[1] + b, card[2] - b, card[3] - b)
        if not rounded_rect(u, v, *inner, 0.02):
            return (255, 255, 255, 255)
        colour = lerp((150, 215, 255), (225, 245, 255), (v - inner[1]) / (inner[3] - inner[1]))
        sx, sy = inner[0] + (inner[2] - inner[0]) * 0.7, inner[1] + (inner[3] - inner[1]) * 0.3
        if (u - sx) ** 2 + (v - sy) ** 2 <= (0.09 if not small else 0.1) ** 2:
            colour = (255, 196, 40)
        base = inner[3]
        w = inner[2] - inner[0]
        h1 = base - (inner[3] - inner[1]) * 0.62 + abs(u - (inner[0] + w * 0.32)) * 1.25
        h2 = base - (inner[3] - inner[1]) * 0.42 + abs(u - (inner[0] + w * 0.75)) * 1.1
        if v >= h2:
            colour = (60, 160, 70)
        elif v >= h1:
            colour = (40, 120, 60)
        return colour + (255,)
    return colour + (255,)


def render(size):
    pixels = []
    for y in range(size):
        row = []
        for x in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SS):
                for sx in range(SS):
                    c = shade((x + (sx + 0.5) / SS) / size, (y + (sy + 0.5) / SS) / size, size)
                    if c:
                        a = c[3] / 255.0
                        acc[0] += c[0] * a
                        acc[1] += c[1] * a
                        acc[2] += c[2] * a
                        acc[3] += a
            a = acc[3] / (SS * SS)
            if acc[3] > 0:
                rgb = [min(255, int(round(acc[i] / acc[3]))) for i in range(3)]
            else:
                rgb = [0, 0, 0]
            row.append((rgb[0], rgb[1], rgb[2], int(round(a * 255))))
        pixels.append(row)
    return pixels


def entry(size, pixels):
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    xor = bytearray()
    for y in reversed(range(size)):
        for r, g, b, a in pixels[y]:
            xor += bytes((b, g, r, a))
    stride = (size + 31) // 32 * 4
    mask = bytearray()
    for y in reversed(range(size)):
        row = bytearray(stride)
        for x, p in enumerate(pixels[y]):
            if p[3] == 0:
                row[x // 8] |= 0x80 >> (x % 8)
        mask += row
    return header + bytes(xor) + bytes(mask)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(__file__), '..', 'resources', 'app.ico')
    images = [entry(s, render(s)) for s in SIZES]
    data = struct.pack('<HHH', 0, 1, len(SIZES))
    offset = 6 + 16 * len(SIZES)
    for s, img in zip(SIZES, images):
        data += struct.pack('<BBBBHHII', s % 256, s % 256, 0, 0, 1, 32, len(img), offset)
        offset += len(img)
    data += b''.join(images)
    with open(out, 'wb') as f:
        f.write(data)


if __name__ == '__main__':
    main()
