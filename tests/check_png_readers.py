#!/usr/bin/python3
"""Reads the PNG files that png_tests wrote with Pillow, a reader that is not
ours, and compares every sample with the picture they were made from
(NAME.samples: RGB or RGBA, top row first), the colour of fully transparent
pixels included.

    check_png_readers.py FOLDER
"""
import glob
import os
import sys

from PIL import Image


def main():
    folder = sys.argv[1]
    checked = failed = 0
    for path in sorted(glob.glob(os.path.join(folder, "*.png"))):
        name = os.path.basename(path)
        want = open(path[:-4] + ".samples", "rb").read()
        with Image.open(path) as image:
            image.load()
            got = image.tobytes()
            mode, size = image.mode, image.size
        checked += 1
        if len(got) != len(want) or got != want:
            at = next((i for i, (a, b) in enumerate(zip(got, want)) if a != b), min(len(got), len(want)))
            print(f"{name}: Pillow reads {mode} {size}, first difference at byte {at}")
            failed += 1
    print(f"{checked - failed} passed, {failed} failed")
    return 1 if failed or not checked else 0


if __name__ == "__main__":
    sys.exit(main())
