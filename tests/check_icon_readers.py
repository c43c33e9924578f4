#!/usr/bin/python3
"""Reads the icons and cursors that icon_tests wrote with two readers that are
not ours, Pillow and icoutils' icotool, and compares every entry with the
picture the program meant (NAME.expect: per entry width, height and bit count
as 32-bit numbers, then RGBA, top row first). Where alpha is 0 the colour is
not compared. Pillow reads one entry of a cursor, as a bitmap without its AND
mask or alpha: it is given each bitmap entry alone and its colours compared;
icotool must report each cursor entry's hot spot as its record holds it. Pillow widens 5-bit channels by another rounding than the system,
so 16-bit entries may differ by 2 there. icotool reads no 16-bit entries,
misreads 24-bit entries whose rows are padded by 1 or 2 bytes, and takes PNG
data for a bitmap unless the entry is 256 x 256 (and then refuses the whole
file): it is given a copy holding only the entries it reads.

    check_icon_readers.py FOLDER
"""
import glob
import os
import struct
import subprocess
import sys
import tempfile

from PIL import Image


def expected_entries(path):
    data = open(path, "rb").read()
    at, entries = 0, []
    while at < len(data):
        width, height, bits = struct.unpack_from("<III", data, at)
        at += 12
        size = width * height * 4
        entries.append((width, height, bits, data[at:at + size]))
        at += size
    return entries


def differences(image, width, height, want, tolerance=0):
    image = image.convert("RGBA")
    if image.size != (width, height):
        return [f"size {image.size} instead of {width}x{height}"]
    got = image.tobytes()
    found = []
    for i in range(0, len(want), 4):
        w, g = want[i:i + 4], got[i:i + 4]
        if w[3] != g[3] or (w[3] != 0 and max(abs(a - b) for a, b in zip(w[:3], g[:3])) > tolerance):
            found.append(f"pixel {i // 4 % width},{i // 4 // width}: {tuple(g)} instead of {tuple(w)}")
    return found


def icotool_reads(data, index, width, bits):
    offset = struct.unpack_from("<I", data, 6 + 16 * index + 12)[0]
    if data[offset:offset + 4] == b"\x89PNG":
        return width == 256
    padding = (4 - width * 3 % 4) % 4
    return bits != 16 and not (bits == 24 and padding in (1, 2))


def icon_with(data, indexes):
    """A copy of the icon or cursor file holding only the entries named, in order."""
    records = [data[6 + 16 * i:6 + 16 * i + 16] for i in indexes]
    out = bytearray(struct.pack("<HHH", 0, struct.unpack_from("<H", data, 2)[0], len(records)))
    offset = 6 + 16 * len(records)
    blocks = []
    for record in records:
        size, old = struct.unpack_from("<II", record, 8)
        out += record[:8] + struct.pack("<II", size, offset)
        blocks.append(data[old:old + size])
        offset += size
    return bytes(out + b"".join(blocks))


def check_cursor(path, entries):
    """Pillow's colours of each bitmap entry and icotool's hot spots; (checked, failed)."""
    name, data = os.path.basename(path), open(path, "rb").read()
    checked = failed = 0
    with tempfile.TemporaryDirectory() as out:
        for index, (width, height, bits, want) in enumerate(entries):
            offset = struct.unpack_from("<I", data, 6 + 16 * index + 12)[0]
            if data[offset:offset + 4] == b"\x89PNG":
                continue
            copy = os.path.join(out, "one.cur")
            open(copy, "wb").write(icon_with(data, [index]))
            checked += 1
            got = Image.open(copy).convert("RGB").tobytes()
            tolerance = 2 if bits == 16 else 0
            found = [i // 4 for i in range(0, len(want), 4) if want[i + 3] != 0 and
                     max(abs(a - b) for a, b in zip(want[i:i + 3], got[i // 4 * 3:i // 4 * 3 + 3])) > tolerance]
            if found:
                failed += 1
                print(f"{name} entry {index} ({width}x{height}x{bits}), Pillow: {len(found)} differences")
    listed = subprocess.run(["icotool", "-l", path], capture_output=True, text=True).stdout.split("\n")
    for index in range(len(entries)):
        checked += 1
        x, y = struct.unpack_from("<HH", data, 6 + 16 * index + 4)
        line = listed[index] if index < len(listed) else ""
        if f"--hotspot-x={x} --hotspot-y={y}" not in line or not line.startswith("--cursor"):
            failed += 1
            print(f"{name} entry {index}: icotool says {line!r}, the record holds {x},{y}")
    return checked, failed


def main(folder):
    icons = sorted(glob.glob(os.path.join(folder, "*.ico")) + glob.glob(os.path.join(folder, "*.cur")))
    if not icons:
        print(f"no icons in {folder}")
        return 1
    failed = checked = 0
    for icon in icons:
        name = os.path.basename(icon)
        entries = expected_entries(icon[:-4] + ".expect")
        if icon.endswith(".cur"):
            more, bad = check_cursor(icon, entries)
            checked, failed = checked + more, failed + bad
        else:
            ico = Image.open(icon)
            # Pillow sorts the entries by size; they are found again by their offsets.
            offsets = [struct.unpack_from("<I", open(icon, "rb").read(), 6 + 16 * i + 12)[0]
                       for i in range(len(entries))]
            frames = {e["offset"]: i for i, e in enumerate(ico.ico.entry)}
        for index, (width, height, bits, want) in enumerate(entries if icon.endswith(".ico") else []):
            checked += 1
            found = differences(ico.ico.frame(frames[offsets[index]]), width, height, want, 2 if bits == 16 else 0)
            if found:
                failed += 1
                print(f"{name} entry {index} ({width}x{height}x{bits}), Pillow: {len(found)} differences, {found[:3]}")

        data = open(icon, "rb").read()
        readable = [i for i, (w, h, b, _) in enumerate(entries) if icotool_reads(data, i, w, b)]
        with tempfile.TemporaryDirectory() as out:
            copy = os.path.join(out, "copy" + icon[-4:])
            open(copy, "wb").write(icon_with(data, readable))
            subprocess.run(["icotool", "-x", "-o", out, copy], capture_output=True)
            for n, index in enumerate(readable):
                width, height, bits, want = entries[index]
                checked += 1
                # icotool names what it extracts NAME_N_WxHxBITS.png, counting from 1.
                matches = glob.glob(os.path.join(out, f"copy_{n + 1}_{width}x{height}x*.png"))
                found = differences(Image.open(matches[0]), width, height, want) if matches else ["not extracted"]
                if found:
                    failed += 1
                    print(f"{name} entry {index} ({width}x{height}x{bits}), icotool: {found[:3]}")
    print(f"icon readers: {checked - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
