#!/usr/bin/python3
"""The PNG writer's 256 px entries beside other PNG writers and the RGBA limit.

    bench_png.py BUILD_FOLDER [WORK_FOLDER [COUNT_PER_SOURCE]]

Makes the masters with fetch_png_corpus.py (devicon, twemoji and tabler drawn
at 256 px, Debian's oxygen icons) in WORK_FOLDER (default BUILD_FOLDER/png-bench),
runs BUILD_FOLDER/tests/bench_png.exe under Wine for Pictavor's bytes and time,
and for each master prints beside them:
  limit     zopfli's deflate (zopflipng's iterations) over the same RGBA
            scanlines, the smallest of each fixed filter and the minimum sum
            per row: what zopflipng --keepcolortype --filters=01234m writes
  zopflipng zopflipng --filters=01234m: its time (the bar's measure); its bytes
            may be of another colour type (grey, palette), so are not compared
  optipng   optipng -o2 -nc -nb (colour type and bit depth kept)
  magick    ImageMagick's convert with png:color-type=6
  pillow    Pillow's PNG writer at its defaults
Every writer's file is read back with Pillow and must hold the master's very
RGBA samples (transparent pixels' colours included). Ends with the medians and
the worst ratio to the limit, and Pictavor's worst share of zopflipng's time.
The bar: median at most 1.02, worst at most 1.04, each at most 0.1 of zopflipng's time.
"""
import glob
import os
import statistics
import subprocess
import sys
import time

import numpy as np
import zopfli.zlib
from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))


def rgba(path):
    with Image.open(path) as image:
        return np.asarray(image.convert("RGBA"))


def filtered(x, kind, c=4):
    x = x.astype(np.int16)
    a = np.zeros_like(x); a[:, c:] = x[:, :-c]
    b = np.zeros_like(x); b[1:] = x[:-1]
    d = np.zeros_like(x); d[1:, c:] = x[:-1, :-c]
    if kind == 0:
        p = 0
    elif kind == 1:
        p = a
    elif kind == 2:
        p = b
    elif kind == 3:
        p = (a + b) // 2
    else:
        q = a + b - d
        pa, pb, pc = abs(q - a), abs(q - b), abs(q - d)
        p = np.where((pa <= pb) & (pa <= pc), a, np.where(pb <= pc, b, d))
    return ((x - p) & 255).astype(np.uint8)


def limit(pixels):
    """Bytes of the RGBA PNG zopfli makes with the best of filters 0-4 and the minimum sum."""
    h, w, _ = pixels.shape
    x = pixels.reshape(h, w * 4)
    rows = [filtered(x, f) for f in range(5)]
    sums = np.stack([r.astype(np.int64).sum(axis=1) if f == 0 else np.minimum(r, 256 - r.astype(np.int32)).sum(axis=1)
                     for f, r in enumerate(rows)])
    best = None
    for choice in [np.full(h, f) for f in range(5)] + [sums.argmin(axis=0)]:
        data = b"".join(bytes([int(f)]) + rows[f][y].tobytes() for y, f in enumerate(choice))
        z = zopfli.zlib.compress(data, numiterations=15 if len(data) < 200000 else 5)
        best = len(z) if best is None else min(best, len(z))
    return best + 8 + 25 + 12 + 12  # signature, IHDR, IDAT, IEND


def timed(command):
    start = time.perf_counter()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return (time.perf_counter() - start) * 1000


def main():
    build = os.path.abspath(sys.argv[1])
    work = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else os.path.join(build, "png-bench")
    count = sys.argv[3] if len(sys.argv) > 3 else "8"
    subprocess.run([sys.executable, os.path.join(HERE, "fetch_png_corpus.py"), work, count], check=True)
    masters = sorted(glob.glob(os.path.join(work, "*.png")))
    out = os.path.join(work, "out")
    os.makedirs(out, exist_ok=True)
    wine = "/usr/lib/wine/wine64" if "x86_64" in build else "/usr/lib/wine/wine"
    listing = subprocess.run([wine, os.path.join(build, "tests", "bench_png.exe"), "Z:" + os.path.join(out, "pictavor")]
                             + ["Z:" + m for m in masters], check=True, capture_output=True, text=True).stdout
    ours = {}
    for line in listing.splitlines():
        name, size, ms = line.strip().split("\t")
        ours[name] = (int(size), float(ms))

    print(f"{'master':36s} {'limit':>6s} | {'Pictavor':>14s} {'ms':>5s} | {'optipng':>14s} {'ms':>5s} | "
          f"{'magick':>14s} {'ms':>5s} | {'pillow':>14s} {'ms':>5s} | {'zopflipng ms':>12s} {'share':>5s}")
    ratios = {k: [] for k in ("pictavor", "optipng", "magick", "pillow")}
    shares, mismatches = [], []
    for master in masters:
        name = os.path.basename(master)
        want = rgba(master)
        files = {"pictavor": os.path.join(out, "pictavor", name)}
        times = {"pictavor": ours[name][1]}
        for writer in ("optipng", "magick", "pillow", "zopflipng"):
            os.makedirs(os.path.join(out, writer), exist_ok=True)
            files[writer] = os.path.join(out, writer, name)
            if os.path.exists(files[writer]):
                os.remove(files[writer])
        times["optipng"] = timed(["optipng", "-quiet", "-o2", "-nc", "-nb", "-out", files["optipng"], master])
        times["magick"] = timed(["convert", master, "-define", "png:color-type=6", files["magick"]])
        start = time.perf_counter()
        Image.open(master).save(files["pillow"], "PNG")
        times["pillow"] = (time.perf_counter() - start) * 1000
        times["zopflipng"] = timed(["zopflipng", "-y", "--filters=01234m", files["pictavor"], files["zopflipng"]])
        for writer, path in files.items():
            if writer != "zopflipng" and not np.array_equal(rgba(path), want):
                mismatches.append(f"{name}: {writer}")
        bound = limit(want)
        row = f"{name[:36]:36s} {bound:6d}"
        for writer in ("pictavor", "optipng", "magick", "pillow"):
            size = os.path.getsize(files[writer])
            ratios[writer].append(size / bound)
            row += f" | {size:6d} {size / bound:6.3f}x {times[writer]:5.0f}"
        share = times["pictavor"] / times["zopflipng"]
        shares.append(share)
        print(row + f" | {times['zopflipng']:12.0f} {share:5.3f}", flush=True)

    print(f"\n{len(masters)} masters; ratio to the limit (median, worst):")
    for writer, r in ratios.items():
        print(f"  {writer:9s} {statistics.median(r):.3f}  {max(r):.3f}")
    print(f"  Pictavor's time against zopflipng's: median {statistics.median(shares):.3f}, worst {max(shares):.3f}")
    for m in mismatches:
        print("pixels differ:", m)
    return 1 if mismatches else 0


if __name__ == "__main__":
    sys.exit(main())
