#!/usr/bin/python3
"""Makes the 14 icon sizes from raw 32-bit masters with Pillow's box and
Lanczos filters and writes the best time of each, in milliseconds: the native
reference bench_sizes prints beside the program's own resampler.

    bench_sizes.py RESULTS RUNS FILE WIDTH HEIGHT [FILE WIDTH HEIGHT ...]

Each FILE holds WIDTH * HEIGHT pixels of blue, green, red, alpha, top row
first. RESULTS receives two lines per master: box, then Lanczos.
"""
import os
import sys
import time

from PIL import Image

SIDES = (16, 20, 24, 30, 32, 36, 40, 48, 60, 64, 72, 80, 96, 256)


def best_ms(image, method, runs):
    best = None
    for _ in range(runs):
        start = time.perf_counter()
        for side in SIDES:
            image.resize((side, side), method)
        elapsed = (time.perf_counter() - start) * 1000
        best = elapsed if best is None else min(best, elapsed)
    return best


def main(results, runs, masters):
    lines = []
    for i in range(0, len(masters), 3):
        path, width, height = masters[i], int(masters[i + 1]), int(masters[i + 2])
        with open(path, "rb") as f:
            data = f.read()
        image = Image.frombuffer("RGBA", (width, height), data, "raw", "BGRA", 0, 1)
        image.load()
        for method in (Image.BOX, Image.LANCZOS):
            lines.append(f"{best_ms(image, method, runs):.1f}\n")
    with open(results + ".part", "w") as out:
        out.writelines(lines)
    # Renamed when complete, so that the waiting program never reads half a file.
    os.replace(results + ".part", results)


if __name__ == "__main__":
    main(sys.argv[1], int(sys.argv[2]), sys.argv[3:])
