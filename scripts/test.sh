#!/usr/bin/env bash
# The test command: installs what is missing, builds both targets and runs
# every test of each under Wine: the x86_64 programs with wine64, the i686
# ones (the shipped program's build) with Wine's 32-bit loader. The two runs
# go at the same time, one on each core, each on a virtual display, in a Wine
# prefix and with a wineserver of its own, so that neither run's windows take
# the other's focus. Arguments go to every CTest run. Ends with the time each
# part took and the count of tests passed and failed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
started=$SECONDS

bash "$root/scripts/bootstrap.sh"
source "$root/scripts/wine-env.sh"
unset DISPLAY
ensure_prefix
set_up=$((SECONDS - started))

mark=$SECONDS
bash "$root/scripts/build.sh" --no-setup
build=$((SECONDS - mark))

# One architecture's CTest, its output into build/ARCH/test-run.log. Each run
# starts from a fresh copy of the prefix made above, and keeps its wineserver
# up until it ends (-p) instead of starting it and Wine's services anew
# whenever a test program starts after a pause.
run_tests() {
  local arch=$1; shift
  local dir="$root/build/$arch" status=0 mark=$SECONDS
  rm -f "$dir/test-run.time"
  {
    export WINEPREFIX="$dir/wineprefix"
    rm -rf "$WINEPREFIX"
    cp -a "$root/build/wineprefix" "$WINEPREFIX"
    start_display
    trap stop_display EXIT
    /usr/lib/wine/wineserver64 -p
    # Wine's services and desktop start here, not inside the first test: they
    # live as long as the wineserver, and CTest waits for every process that
    # holds a test's output to end.
    "$WINE64" cmd /c exit </dev/null >/dev/null 2>&1
    (cd "$dir" && ctest --output-on-failure "$@") || status=1
    echo $((SECONDS - mark)) >"$dir/test-run.time"
    exit $status
  } >"$dir/test-run.log" 2>&1
}

# The shipped program's icon is compared with the one the x86_64 program
# wrote: that test waits until both runs are over.
echo "== the x86_64 and i686 runs, at the same time (build/x86_64/test-run.log, build/i686/test-run.log)"
run_tests x86_64 "$@" & x86_64_run=$!
# Once in five whole runs an emulated test program was killed by a signal
# right after its first tests (never again in 65 starts of it): the i686 run
# gives a failed test program a second start.
run_tests i686 -LE after_x86_64 --repeat until-pass:2 "$@" & i686_run=$!
status=0
wait $x86_64_run || status=1
wait $i686_run || status=1
cat "$root/build/x86_64/test-run.log" "$root/build/i686/test-run.log"

echo "== after both runs"
(cd "$root/build/i686" && ctest --output-on-failure -L after_x86_64 -FS icon_files "$@") | tee "$root/build/i686/test-after.log" || status=1

# CTest's own closing lines, added up: "N% tests passed, F tests failed out of T".
read -r passed failed < <(cat "$root/build/x86_64/test-run.log" "$root/build/i686/test-run.log" \
  "$root/build/i686/test-after.log" |
  awk '/tests passed, [0-9]+ tests? failed out of [0-9]+/ { f += $4; p += $NF - $4 } END { print p + 0, f + 0 }')
echo "== set-up: $set_up s"
echo "== build: $build s"
echo "== x86_64 run: $(cat "$root/build/x86_64/test-run.time" 2>/dev/null || echo ?) s"
echo "== i686 run: $(cat "$root/build/i686/test-run.time" 2>/dev/null || echo ?) s (at the same time)"
echo "== total: $((SECONDS - started)) s"
[ $status = 0 ] || [ "$failed" -gt 0 ] || failed=1
echo "tests: $passed passed, $failed failed"
exit $status
