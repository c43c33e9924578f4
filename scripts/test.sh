#!/usr/bin/env bash
# The test command: installs what is missing, builds both targets and runs
# every test of each under Wine on a virtual display of its own: the x86_64
# programs with wine64, the i686 ones (the shipped program's build) with
# Wine's 32-bit loader. Arguments go to both CTest runs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/build.sh"

source "$root/scripts/wine-env.sh"
unset DISPLAY
start_display
trap stop_display EXIT
ensure_prefix

status=0
for arch in x86_64 i686; do
  echo "== tests of the $arch build"
  start=$SECONDS
  (cd "$root/build/$arch" && ctest --output-on-failure "$@") || status=1
  echo "== $arch: $((SECONDS - start)) s"
done
exit $status
