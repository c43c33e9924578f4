#!/usr/bin/env bash
# Builds both targets with their tests: build/i686 (the shipped 32-bit
# Pictavor.exe) and build/x86_64 (the same sources as a 64-bit program).
# --no-setup skips the set-up, for callers that have just run it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
[ "${1:-}" = --no-setup ] || bash "$root/scripts/bootstrap.sh"

configure() {
  local arch=$1; shift
  cmake -S "$root" -B "$root/build/$arch" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-$arch.cmake" \
    -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
}
configure i686 -DPICTAVOR_TESTS=ON -DPICTAVOR_SHIPPED_EXE="$root/build/i686/Pictavor.exe"
configure x86_64 -DPICTAVOR_TESTS=ON -DPICTAVOR_SHIPPED_EXE="$root/build/i686/Pictavor.exe"
cmake --build "$root/build/i686"
cmake --build "$root/build/x86_64"
