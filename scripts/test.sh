#!/usr/bin/env bash
# The test command: installs what is missing, builds both targets and runs
# every test under wine64 on a virtual display of its own.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/build.sh"

source "$root/scripts/wine-env.sh"
unset DISPLAY
start_display
trap stop_display EXIT
ensure_prefix

cd "$root/build/x86_64"
ctest --output-on-failure "$@"
