// window/dpi.cpp
#include "window/dpi.h"

namespace {

UINT ScreenDpi()
{
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen) ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

}  // namespace

UINT WindowDpi(HWND window)
{
    // Looked up, not imported: Windows before 10 has no GetDpiForWindow.
    using GETDPIFORWINDOW = UINT(WINAPI*)(HWND);
    static const GETDPIFORWINDOW getDpiForWindow = reinterpret_cast<GETDPIFORWINDOW>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    const UINT dpi = getDpiForWindow && window ? getDpiForWindow(window) : 0;
    return dpi ? dpi : ScreenDpi();
}

int ScaleForDpi(int pixels, UINT dpi) { return MulDiv(pixels, static_cast<int>(dpi), 96); }

HFONT CreateGuiFont(UINT dpi)
{
    // The stock font is made for the system's DPI; a window on a screen of
    // another DPI scales it from there.
    HFONT stock = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    const UINT systemDpi = ScreenDpi();
    LOGFONTW font = {};
    if (dpi == systemDpi || !GetObjectW(stock, sizeof font, &font)) return stock;
    font.lfHeight = MulDiv(font.lfHeight, static_cast<int>(dpi), static_cast<int>(systemDpi));
    HFONT scaled = CreateFontIndirectW(&font);
    return scaled ? scaled : stock;
}

void FreeGuiFont(HFONT font)
{
    if (font && font != GetStockObject(DEFAULT_GUI_FONT)) DeleteObject(font);
}
