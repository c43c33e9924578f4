#!/usr/bin/python3
"""Draws docs/sizes-from-master.png: a master and the 48, 32, 24 and 16 pixel
images the sizes command makes from it, each enlarged 4 times and at its own
size, over a checkerboard.

The master is the program's own icon motif (scripts/make_app_icon.py) drawn
at 512 x 512 on transparency; the sizes come from the program's code through
sizes_of_master.exe (x86_64 build, under wine64). From the repository's folder:

    source scripts/wine-env.sh && ensure_prefix && /usr/bin/python3 tests/make_sizes_picture.py docs/sizes-from-master.png
"""
import os
import subprocess
import sys
import tempfile

from PIL import Image, ImageDraw

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(root, "scripts"))
import make_app_icon  # noqa: E402

MASTER, SHOWN, ZOOM, SIDES = 512, 256, 4, (48, 32, 24, 16)


def windows(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def checker(width, height):
    board = Image.new("RGBA", (width, height), (255, 255, 255, 255))
    draw = ImageDraw.Draw(board)
    for y in range(0, height, 8):
        for x in range(0, width, 8):
            if (x // 8 + y // 8) % 2:
                draw.rectangle((x, y, x + 7, y + 7), fill=(204, 204, 204, 255))
    return board


def over_checker(image):
    board = checker(*image.size)
    board.alpha_composite(image)
    return board


def main(out):
    make_app_icon.SS = 2
    rows = make_app_icon.render(MASTER)
    master = Image.new("RGBA", (MASTER, MASTER))
    master.putdata([p for row in rows for p in row])
    with tempfile.TemporaryDirectory() as folder:
        master_path = os.path.join(folder, "master.png")
        master.save(master_path)
        tool = os.path.join(root, "build", "x86_64", "tests", "sizes_of_master.exe")
        sides = (SHOWN,) + SIDES
        subprocess.run([os.environ.get("WINE64", "/usr/lib/wine/wine64"), tool, windows(master_path),
                        windows(os.path.join(folder, "size"))] + [str(s) for s in sides], check=True)
        sized = {s: Image.open(os.path.join(folder, f"size-{s}.png")).convert("RGBA") for s in sides}

    gap, top = 20, 24
    width = gap + SHOWN + sum(gap + s * ZOOM for s in SIDES) + gap
    height = top + SHOWN + gap
    picture = Image.new("RGBA", (width, height), (255, 255, 255, 255))
    draw = ImageDraw.Draw(picture)
    # The master shown halved, by the program's own resampler.
    picture.paste(over_checker(sized[SHOWN]), (gap, top))
    draw.text((gap, 6), f"master, {MASTER} x {MASTER} (shown at {SHOWN})", fill=(0, 0, 0, 255))
    x = gap + SHOWN + gap
    for s in SIDES:
        big = sized[s].resize((s * ZOOM, s * ZOOM), Image.NEAREST)
        picture.paste(over_checker(big), (x, top))
        picture.paste(over_checker(sized[s]), (x, top + s * ZOOM + 8))
        draw.text((x, 6), f"{s} x {s}", fill=(0, 0, 0, 255))
        x += s * ZOOM + gap
    picture.convert("RGB").save(out)
    print(f"wrote {out}")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "docs", "sizes-from-master.png"))
