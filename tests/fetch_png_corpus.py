#!/usr/bin/python3
"""Makes the PNG benchmark's masters: 256 x 256 RGBA pictures of logos and
icons, drawn from the SVGs of the npm packages devicon, @twemoji/svg and
@tabler/icons with rsvg-convert, and taken from the PNG icons of Debian's
oxygen-icon-theme. The same files are picked every time (evenly spaced through
each package's sorted list). Packages are fetched once into FOLDER/packages;
masters already made are kept.

    fetch_png_corpus.py FOLDER [COUNT_PER_SOURCE]
"""
import glob
import os
import subprocess
import sys
import tarfile

NPM = [("devicon", "package/icons/*/*-original.svg"),
       ("@twemoji/svg", "package/*.svg"),
       ("@tabler/icons", "package/icons/filled/*.svg")]
DEBIAN = ("oxygen-icon-theme", "usr/share/icons/oxygen/base/256x256/*/*.png")


def spread(items, count):
    items = sorted(items)
    if len(items) <= count:
        return items
    return [items[i * len(items) // count] for i in range(count)]


def unpacked(folder, package):
    """The folder an npm package is unpacked in, fetched when missing."""
    name = package.lstrip("@").replace("/", "-")
    target = os.path.join(folder, name)
    if not os.path.isdir(target):
        tgz = subprocess.run(["npm", "pack", "--silent", package], cwd=folder, check=True,
                             capture_output=True, text=True).stdout.split()[-1]
        os.makedirs(target + ".tmp", exist_ok=True)
        with tarfile.open(os.path.join(folder, tgz)) as archive:
            archive.extractall(target + ".tmp")
        os.rename(target + ".tmp", target)
        os.remove(os.path.join(folder, tgz))
    return target


def extracted_deb(folder, package):
    target = os.path.join(folder, package)
    if not os.path.isdir(target):
        subprocess.run(["apt-get", "download", "-q", package], cwd=folder, check=True, capture_output=True)
        deb = sorted(glob.glob(os.path.join(folder, package + "_*.deb")))[-1]
        subprocess.run(["dpkg", "-x", deb, target + ".tmp"], check=True)
        os.rename(target + ".tmp", target)
        os.remove(deb)
    return target


def square_rgba(source, out):
    """A 256 x 256 8-bit RGBA PNG of the picture, centred on transparency."""
    subprocess.run(["convert", source, "-background", "none", "-gravity", "center", "-resize", "256x256",
                    "-extent", "256x256", "-depth", "8", "PNG32:" + out], check=True)


def main():
    folder = os.path.abspath(sys.argv[1])
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    packages = os.path.join(folder, "packages")
    os.makedirs(packages, exist_ok=True)
    made = 0
    for package, pattern in NPM:
        root = unpacked(packages, package)
        for svg in spread(glob.glob(os.path.join(root, pattern)), count):
            name = package.lstrip("@").split("/")[0] + "-" + os.path.splitext(os.path.basename(svg))[0]
            out = os.path.join(folder, name + ".png")
            if not os.path.exists(out):
                drawn = out + ".svg.png"
                subprocess.run(["rsvg-convert", "--keep-aspect-ratio", "-w", "256", "-h", "256", "-o", drawn, svg],
                               check=True)
                square_rgba(drawn, out)
                os.remove(drawn)
            made += 1
    root = extracted_deb(packages, DEBIAN[0])
    for png in spread(glob.glob(os.path.join(root, DEBIAN[1])), count):
        out = os.path.join(folder, "oxygen-" + os.path.splitext(os.path.basename(png))[0] + ".png")
        if not os.path.exists(out):
            square_rgba(png, out)
        made += 1
    print(f"{made} masters in {folder}")


if __name__ == "__main__":
    main()
