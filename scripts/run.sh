#!/usr/bin/env bash
# The run command: builds what is missing and starts Pictavor under Wine with
# the image files given as arguments. Without a display it runs on a virtual
# one, saves a screenshot of the main window, prints its path and closes the
# program. PICTAVOR_CLICKS="X,Y X,Y ..." clicks those points of the window
# (from its top left corner) before the screenshot, and PICTAVOR_KEYS="KEY ..."
# then presses those keys (xdotool's names: alt+s); PICTAVOR_SHOT_WINDOW=TITLE
# crops the screenshot to the window of that title (a dialog the clicks or
# keys opened) instead of the main window. PICTAVOR_DPI=144 runs it at that
# DPI (the prefix is set back to its own afterwards). It runs the shipped
# 32-bit program; PICTAVOR_ARCH=x86_64 runs the 64-bit build of the same sources.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/build.sh" >/dev/null
source "$root/scripts/wine-env.sh"

arch=${PICTAVOR_ARCH:-i686}
case $arch in
  i686) exe="$root/build/i686/Pictavor.exe" wine=$WINE32 ;;
  x86_64) exe="$root/build/x86_64/Pictavor.exe" wine=$WINE64 ;;
  *) echo "run: PICTAVOR_ARCH is i686 or x86_64, not $arch" >&2; exit 2 ;;
esac
args=()
# Wine's drive Z: is the Linux root.
for f in "$@"; do
  if [ -e "$f" ]; then f="Z:$(realpath "$f" | tr / '\\')"; fi
  args+=("$f")
done

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  ensure_prefix
  exec "$wine" "$exe" "${args[@]}"
fi

start_display
ensure_prefix
dpi_key='HKCU\Control Panel\Desktop'
restore_dpi() {
  [ -z "${PICTAVOR_DPI:-}" ] || "$WINE64" reg delete "$dpi_key" /v LogPixels /f >/dev/null 2>&1 || true
}
trap 'restore_dpi; stop_display' EXIT
if [ -n "${PICTAVOR_DPI:-}" ]; then
  "$WINE64" reg add "$dpi_key" /v LogPixels /t REG_DWORD /d "$PICTAVOR_DPI" /f >/dev/null 2>&1
fi
"$wine" "$exe" "${args[@]}" &
program=$!

# Where 32-bit code runs through qemu before 8 the window takes about a minute.
# The first window whose title matches, waiting up to TRIES times 0.2 s.
find_window() {
  local title=$1 tries=$2 found=
  for _ in $(seq "$tries"); do
    found=$(xdotool search --name "$title" 2>/dev/null | head -n 1 || true)
    [ -n "$found" ] && break
    sleep 0.2
  done
  echo "$found"
}
window=$(find_window 'Pictavor ver\. 2\.7$' 1500)
[ -n "$window" ] || { echo "run: the main window did not appear" >&2; exit 1; }
sleep 1  # let the window finish painting

for click in ${PICTAVOR_CLICKS:-}; do
  xdotool mousemove --window "$window" "${click%,*}" "${click#*,}" click 1
  sleep 0.5
done
for key in ${PICTAVOR_KEYS:-}; do
  xdotool key "$key"
  sleep 0.5
done
shown=$window
if [ -n "${PICTAVOR_SHOT_WINDOW:-}" ]; then
  shown=$(find_window "^${PICTAVOR_SHOT_WINDOW}\$" 100)
  [ -n "$shown" ] || { echo "run: no window \"$PICTAVOR_SHOT_WINDOW\" appeared" >&2; exit 1; }
  xdotool mousemove 0 0  # no control shows the mouse over it
  sleep 1
fi

shot="${PICTAVOR_SCREENSHOT:-$root/build/screenshots/main-window.png}"
mkdir -p "$(dirname "$shot")"
# From the screen, so that an open drop-down list shows too.
eval "$(xdotool getwindowgeometry --shell "$shown")"
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$shot"
echo "screenshot: $shot"

# Esc closes the program (and a dialog first), as a user would; with images
# in the list it asks first, and 是(&Y) lets them go.
[ "$shown" = "$window" ] || xdotool key --window "$shown" Escape 2>/dev/null || true
xdotool key --window "$window" Escape 2>/dev/null || true
sleep 1
if kill -0 "$program" 2>/dev/null; then xdotool key alt+y 2>/dev/null || true; fi
for _ in $(seq 50); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$program" 2>/dev/null; then
  /usr/lib/wine/wineserver64 -k 2>/dev/null || true
fi
wait "$program" 2>/dev/null || true
