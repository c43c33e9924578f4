// window/dpi.h - pixels for the DPI a window is shown at.
#pragma once

#include <windows.h>

// The DPI `window` is shown at: its monitor's where the system says so
// (GetDpiForWindow, Windows 10 and Wine), else the screen's.
UINT WindowDpi(HWND window);

// `pixels` at 96 DPI, at `dpi`.
int ScaleForDpi(int pixels, UINT dpi);

// The system's default GUI font at `dpi`: the stock font itself at the
// system's own DPI, else a new font of its face scaled to `dpi`. FreeGuiFont
// deletes such a font and leaves the stock one.
HFONT CreateGuiFont(UINT dpi);
void FreeGuiFont(HFONT font);
