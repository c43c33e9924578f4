#!/usr/bin/env python3
"""The seven-image job (PNG files with alpha, 16 to 256 pixels) built into one
icon by Pictavor.com, icotool and ImageMagick, one run each, as a build script
would run them; prints one line per tool.

    python3 tests/bench_command_line.py build/x86_64/Pictavor.com

Pictavor.com runs under wine64, whose start-up is part of its time: the line
for `Pictavor.com --help` shows that start-up alone. The in-process time of the
same job through the command line's code is printed by bench_imaging.exe.
"""
import os
import struct
import subprocess
import sys
import tempfile
import time
import zlib


def png(side):
    raw = bytearray()
    for y in range(side):
        raw.append(0)
        for x in range(side):
            i = (y * side + x) * 4
            raw += bytes(((i + k) * 31 ^ (i + k) >> 7) & 0xFF for k in range(4))
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', side, side, 8, 6, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(bytes(raw), 6)) + chunk(b'IEND', b''))


def timed(command):
    start = time.perf_counter()
    result = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return (time.perf_counter() - start) * 1000, result.returncode


def main():
    program = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else 'build/x86_64/Pictavor.com')
    wine = os.environ.get('WINE64', '/usr/lib/wine/wine64')
    with tempfile.TemporaryDirectory() as folder:
        files = []
        for side in (16, 24, 32, 48, 64, 128, 256):
            files.append(os.path.join(folder, f'job{side}.png'))
            with open(files[-1], 'wb') as f:
                f.write(png(side))
        z = lambda path: 'Z:' + path.replace('/', '\\')
        timed([wine, program, '--help'])  # the Wine server started once, as in a build that runs Wine already
        jobs = [
            ('Pictavor.com --help (wine64 start-up)', [wine, program, '--help'], None),
            ('Pictavor.com --output', [wine, program, '--output', z(folder + '/pictavor.ico')] + [z(f) for f in files],
             folder + '/pictavor.ico'),
            # The 256 entry kept as PNG, as Pictavor's add rules keep it.
            ('icotool -c', ['icotool', '-c', '-o', folder + '/icotool.ico'] + files[:-1] + ['-r', files[-1]],
             folder + '/icotool.ico'),
            ('ImageMagick convert', ['convert'] + files + [folder + '/magick.ico'], folder + '/magick.ico'),
        ]
        ours = None
        for name, command, out in jobs:
            ms, code = timed(command)
            note = ''
            if out and code == 0:
                with open(out, 'rb') as f:
                    data = f.read()
                ours = data if ours is None else ours
                note = f'{len(data)} bytes' + (', the same bytes as Pictavor.com' if data == ours and name[0] != 'P' else '')
            print(f'{name:40s} {ms:8.1f} ms  exit {code}  {note}')


if __name__ == '__main__':
    main()
