#!/usr/bin/python3
"""Decodes image files with Pillow, read from disk each time, and writes the
megapixels per second of each: the native reference bench_imaging prints
beside the program's own readers.

    bench_pil.py RESULTS FILE ...
"""
import sys
import time

from PIL import Image


def rate(path):
    with Image.open(path) as image:
        pixels = image.width * image.height
    runs, start = 0, time.perf_counter()
    while True:
        with Image.open(path) as image:
            image.load()
        runs += 1
        elapsed = time.perf_counter() - start
        if elapsed >= 0.3:
            return pixels * runs / elapsed / 1e6


def main(results, files):
    with open(results, "w") as out:
        for path in files:
            out.write(f"{rate(path):.1f}\n")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2:])
