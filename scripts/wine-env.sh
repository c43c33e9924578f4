# Sourced by the run and test scripts: Wine with a prefix of its own inside the
# build folder, quiet, no installer dialogs, and code page 936.
root=${root:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
export WINEPREFIX="$root/build/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export LC_ALL=zh_CN.UTF-8
export WINE64=/usr/lib/wine/wine64
export WINE32=/usr/lib/wine/wine
export WINEARCH=win64

# Starts a virtual display when there is none; stop_display ends it. Xvfb
# picks a free display itself and says which, so runs at the same time never
# take the same one.
start_display() {
  display_pid=
  if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
    local number
    number=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$number" >/dev/null 2>&1 &
    display_pid=$!
    for _ in $(seq 100); do [ -s "$number" ] && break; sleep 0.1; done
    export DISPLAY=":$(head -n 1 "$number")"
    rm -f "$number"
    for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  fi
}
stop_display() {
  if [ -n "${display_pid:-}" ]; then
    /usr/lib/wine/wineserver64 -k 2>/dev/null || true
    kill "$display_pid" 2>/dev/null || true
    wait "$display_pid" 2>/dev/null || true
  fi
  display_pid=
  return 0
}

# Makes the prefix once; later starts reuse it. It is made with both Wines
# installed, so that it holds the 32-bit system folder as well (a prefix made
# by wine64 alone lacks it and is made anew). Windows are unmanaged and
# drawn by Wine itself: there is no window manager on a virtual display, and a
# managed window would wait two seconds for one whenever it is hidden.
# 宋体 (SimSun) is not installed; the CJK font of the system stands in for it.
# The dialogs use the shell dialog font, which Windows links to its CJK fonts:
# Wine maps it to SimSun under a Chinese locale and to Tahoma elsewhere, so
# both get the CJK font (a substitute, a font link) and the texts show under
# every locale.
# Wine draws the caption buttons with Marlett, which it does not find by itself here.
ensure_prefix() {
  if [ ! -f "$WINEPREFIX/drive_c/windows/syswow64/kernel32.dll" ]; then
    rm -rf "$WINEPREFIX"
  fi
  if [ ! -f "$WINEPREFIX/.pictavor-ready" ]; then
    mkdir -p "$WINEPREFIX"
    "$WINE64" wineboot --init >/dev/null 2>&1 || true
    local key
    for key in Managed Decorated; do
      "$WINE64" reg add 'HKCU\Software\Wine\X11 Driver' /v "$key" /d N /f >/dev/null 2>&1
    done
    for key in SimSun 宋体 NSimSun; do
      "$WINE64" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' \
        /v "$key" /d 'WenQuanYi Micro Hei' /f >/dev/null 2>&1
    done
    for key in Tahoma 'Microsoft Sans Serif' 'DejaVu Sans'; do
      "$WINE64" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
        /v "$key" /t REG_MULTI_SZ /d 'wqy-microhei.ttc,WenQuanYi Micro Hei' /f >/dev/null 2>&1
    done
    mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
    cp /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
    /usr/lib/wine/wineserver64 -w 2>/dev/null || true
    touch "$WINEPREFIX/.pictavor-ready"
  fi
}
