#!/usr/bin/env bash
# Installs everything the build and the tests need. Safe to run every time:
# each step checks first and does nothing when its work is already done.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
deps="$root/build/deps"

packages=(
  cmake ninja-build dpkg-dev
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix libz-mingw-w64-dev
  wine64 fonts-wine xvfb xauth x11-utils xdotool imagemagick fonts-wqy-microhei
  googletest locales python3-pil icoutils wine32:i386
  python3-pefile
  zopfli optipng librsvg2-bin python3-zopfli python3-numpy
)

as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

# The shipped program is 32-bit: Wine's 32-bit loader comes from the i386 architecture.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  echo "bootstrap: adding the i386 architecture"
  as_root dpkg --add-architecture i386
  as_root apt-get update -q
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "bootstrap: installing ${missing[*]}"
  as_root apt-get update -q
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Some virtual machines run no 32-bit x86 code (the kernel answers "Exec format
# error" even for a static program). There Wine's 32-bit loader runs through
# qemu's user-mode emulator, registered for i386 programs with binfmt_misc.
probe=$(mktemp)
base64 -d > "$probe" <<'ELF'
f0VMRgEBAQAAAAAAAAAAAAIAAwABAAAAVIAECDQAAABwAAAAAAAAADQAIAABACgAAwACAAEAAABUAAAAVIAECFSABAgJAAAACQAAAAUAAAABAAAAMdu4AQAAAM2AAC5zaHN0cnRhYgAudGV4dAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAALAAAAAQAAAAYAAABUgAQIVAAAAAkAAAAAAAAAAAAAAAEAAAAAAAAAAQAAAAMAAAAAAAAAAAAAAF0AAAARAAAAAAAAAAAAAAABAAAAAAAAAA==
ELF
chmod +x "$probe"
binfmt=/proc/sys/fs/binfmt_misc
entry=$binfmt/qemu-i386

# Runs the probe with the emulator's registration switched off for that moment,
# so that an earlier set-up's registration does not hide what the machine does.
runs_32_bit_natively() {
  local was_on=
  if [ -f "$entry" ] && head -n 1 "$entry" | grep -qx enabled; then
    echo 0 | as_root tee "$entry" >/dev/null
    was_on=1
  fi
  local status=0
  "$probe" 2>/dev/null || status=1
  [ -z "$was_on" ] || echo 1 | as_root tee "$entry" >/dev/null
  return $status
}

# The major version of the emulator, 0 when there is none.
qemu=/usr/bin/qemu-i386-static
qemu_major() { "$qemu" --version 2>/dev/null | sed -n '1s/^qemu-i386 version \([0-9]*\).*/\1/p' | grep . || echo 0; }

# The distribution's backports, from the archive the machine already uses:
# each deb stanza that lists the release itself, with that suite alone.
add_backports() {
  local codename list=/etc/apt/sources.list.d/pictavor-backports.sources
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  [ -n "$codename" ] || return 1
  [ -f "$list" ] && return 0
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && [ "$f" != "$list" ] || continue
    awk -v suite="$codename" 'BEGIN { RS = ""; ORS = "\n\n" }
      /(^|\n)Types:[ \t]*deb([ \t]|\n|$)/ && $0 ~ ("(^|\n)Suites:([^\n]*[ \t])?" suite "([ \t]|\n|$)") {
        sub(/(^|\n)Suites:[^\n]*/, "\nSuites: " suite "-backports"); sub(/^\n/, ""); print }' "$f"
  done > /tmp/pictavor-backports.$$
  if [ -f /etc/apt/sources.list ]; then
    awk -v suite="$codename" '$1 == "deb" && $3 == suite { $3 = suite "-backports"; print }' /etc/apt/sources.list
  fi > /tmp/pictavor-backports.list.$$
  [ -s /tmp/pictavor-backports.$$ ] && as_root cp /tmp/pictavor-backports.$$ "$list"
  [ -s /tmp/pictavor-backports.list.$$ ] && as_root cp /tmp/pictavor-backports.list.$$ "${list%.sources}.list"
  rm -f /tmp/pictavor-backports.$$ /tmp/pictavor-backports.list.$$
  [ -f "$list" ] || [ -f "${list%.sources}.list" ]
}

# The major version apt would install.
candidate_major() {
  apt-cache policy qemu-user-static 2>/dev/null |
    sed -n 's/^ *Candidate: *\([0-9]*:\)\{0,1\}\([0-9]*\).*/\2/p' | grep . || echo 0
}

if ! runs_32_bit_natively; then
  # qemu before 8 (Debian 12's 7.2) answers Wine's MAP_FIXED_NOREPLACE reservations
  # with other addresses, so Wine reserves its address space 64 KiB at a time:
  # over 100,000 mmap calls and a minute for every start of a 32-bit program,
  # where a newer qemu takes two seconds. The release's backports have one.
  if [ "$(qemu_major)" -lt 8 ]; then
    echo "bootstrap: this machine runs no 32-bit code natively; installing qemu's user-mode emulator"
    release=()
    if [ "$(candidate_major)" -lt 8 ] && add_backports && as_root apt-get update -q; then
      release=(-t "$(. /etc/os-release && echo "$VERSION_CODENAME")-backports")
    fi
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${release[@]}" qemu-user-static
    [ "$(qemu_major)" -ge 8 ] ||
      echo "bootstrap: no qemu 8 or newer to be had; each 32-bit program will take about a minute to start" >&2
  fi
  [ -f "$binfmt/register" ] || as_root mount -t binfmt_misc binfmt_misc "$binfmt"
  # Registered anew each time: the kernel keeps the file it was given (flag F),
  # so an entry made before qemu was upgraded would go on running the old one.
  [ ! -f "$entry" ] || echo -1 | as_root tee "$entry" >/dev/null
  echo "bootstrap: registering $(readlink -f "$qemu") (qemu $(qemu_major)) for 32-bit programs"
  # ELF, 32-bit, little-endian, executable or shared object, machine i386.
  printf '%s' ":qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:$(readlink -f "$qemu"):F" |
    as_root tee "$binfmt/register" >/dev/null
  "$probe" || { echo "bootstrap: 32-bit programs still do not run" >&2; rm -f "$probe"; exit 1; }
fi
rm -f "$probe"

# Wine takes the ANSI code page from the locale; 936 needs zh_CN.UTF-8 to exist.
if ! locale -a 2>/dev/null | grep -qix 'zh_CN.utf8'; then
  echo "bootstrap: generating the zh_CN.UTF-8 locale"
  as_root sh -c "grep -q '^zh_CN.UTF-8 UTF-8' /etc/locale.gen || echo 'zh_CN.UTF-8 UTF-8' >> /etc/locale.gen"
  as_root locale-gen zh_CN.UTF-8 >/dev/null
fi
# The window tests run again under code pages 1252 and 932; existing locales are kept.
for name in en_US ja_JP; do
  if ! locale -a 2>/dev/null | grep -qix "$name.utf8"; then
    echo "bootstrap: generating the $name.UTF-8 locale"
    as_root sh -c "grep -q '^$name.UTF-8 UTF-8' /etc/locale.gen || echo '$name.UTF-8 UTF-8' >> /etc/locale.gen"
    as_root locale-gen --keep-existing >/dev/null
  fi
done

# The mingw toolchains must use the posix thread model (GoogleTest needs std::thread).
for t in x86_64-w64-mingw32 i686-w64-mingw32; do
  for tool in gcc g++; do
    [ -x "/usr/bin/$t-$tool-posix" ] || { echo "bootstrap: /usr/bin/$t-$tool-posix missing" >&2; exit 1; }
  done
done

# libpng 1.6 sources, with Debian's patches applied, from Debian's source package.
if [ ! -f "$deps/libpng/png.h" ]; then
  if ! apt-get source --print-uris libpng1.6 >/dev/null 2>&1; then
    echo "bootstrap: adding deb-src entries for the configured archive"
    src=/etc/apt/sources.list.d/pictavor-deb-src.sources
    found=
    for f in /etc/apt/sources.list.d/*.sources; do
      [ -f "$f" ] && [ "$f" != "$src" ] || continue
      sed -n 's/^Types:[[:space:]]*deb[[:space:]]*$/Types: deb-src/;p' "$f"
      echo
      found=1
    done > /tmp/pictavor-deb-src.$$
    if [ -f /etc/apt/sources.list ] && grep -q '^deb ' /etc/apt/sources.list; then
      grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' > /tmp/pictavor-deb-src.list.$$
      as_root cp /tmp/pictavor-deb-src.list.$$ /etc/apt/sources.list.d/pictavor-deb-src.list
    fi
    [ -n "$found" ] && as_root cp /tmp/pictavor-deb-src.$$ "$src"
    rm -f /tmp/pictavor-deb-src.$$ /tmp/pictavor-deb-src.list.$$
    as_root apt-get update -q
  fi
  rm -rf "$deps/src" && mkdir -p "$deps/src"
  # The newest listed version may not be on the mirror yet: take the newest that downloads.
  for v in $(apt-cache showsrc libpng1.6 | awk '/^Version:/ {print $2}' | sort -u -V -r); do
    if (cd "$deps/src" && apt-get source -q "libpng1.6=$v" >/dev/null 2>&1); then
      echo "bootstrap: libpng1.6 $v unpacked"
      break
    fi
    rm -rf "${deps:?}/src/"*
  done
  dir=$(find "$deps/src" -maxdepth 1 -type d -name 'libpng1.6-*' | head -n 1)
  [ -n "$dir" ] && [ -f "$dir/png.h" ] || { echo "bootstrap: libpng1.6 source did not unpack" >&2; exit 1; }
  rm -rf "$deps/libpng" && mv "$dir" "$deps/libpng"
  rm -rf "$deps/src"
fi

# libdeflate's sources, for the PNG writer's image data, the same way.
if [ ! -f "$deps/libdeflate/libdeflate.h" ]; then
  apt-cache showsrc libdeflate 2>/dev/null | grep -q '^Version:' || {
    echo "bootstrap: the archive lists no source of libdeflate: remove build/deps/libpng and run again to add deb-src entries" >&2
    exit 1
  }
  rm -rf "$deps/src" && mkdir -p "$deps/src"
  for v in $(apt-cache showsrc libdeflate | awk '/^Version:/ {print $2}' | sort -u -V -r); do
    if (cd "$deps/src" && apt-get source -q "libdeflate=$v" >/dev/null 2>&1); then
      echo "bootstrap: libdeflate $v unpacked"
      break
    fi
    rm -rf "${deps:?}/src/"*
  done
  dir=$(find "$deps/src" -maxdepth 1 -type d -name 'libdeflate-*' | head -n 1)
  [ -n "$dir" ] && [ -f "$dir/libdeflate.h" ] || { echo "bootstrap: libdeflate source did not unpack" >&2; exit 1; }
  rm -rf "$deps/libdeflate" && mv "$dir" "$deps/libdeflate"
  rm -rf "$deps/src"
fi

# Real icons, cursors and animated cursors for --check's count: Debian's
# packages that hold some (gdk-pixbuf's test images among them), unpacked and
# gathered into one folder, named by package and path.
corpus="$deps/check-corpus"
if [ ! -f "$corpus/.done" ]; then
  echo "bootstrap: gathering icons for the checker's corpus"
  rm -rf "$corpus" && mkdir -p "$corpus/debs"
  (cd "$corpus/debs" && apt-get download -q nsis-common mkdocs gdk-pixbuf-tests tomcat10-common >/dev/null 2>&1) || true
  for deb in "$corpus"/debs/*.deb; do
    [ -f "$deb" ] || continue
    name=$(basename "$deb" | cut -d_ -f1)
    dpkg-deb -x "$deb" "$corpus/debs/$name"
    find "$corpus/debs/$name" -type f \( -iname '*.ico' -o -iname '*.cur' -o -iname '*.ani' \) | while read -r f; do
      cp "$f" "$corpus/$name$(echo "${f#"$corpus/debs/$name"}" | tr '/' '-')"
    done
  done
  # The system's own, when installed.
  for f in /usr/share/clang/*/share/*.ico /usr/share/doc/fp-compiler/*/wince/*/*.ico; do
    [ -f "$f" ] && cp "$f" "$corpus/system$(echo "$f" | tr '/' '-')"
  done
  rm -rf "$corpus/debs"
  touch "$corpus/.done"
fi

echo "bootstrap: ready"
