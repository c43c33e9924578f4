// imaging/bitmap_copy.cpp
#include "imaging/bitmap_utils.h"

#include "model/win32_holders.h"

namespace {

// Makes scaled copies of a bitmap as new 24-bit or 32-bit DIB sections. CreateScaledSection gets
// an empty section from CreateBlankSection, has StretchBitmap draw the whole source into it, and
// gives up ownership only when that succeeded.
HBITMAP CreateScaledSection(HBITMAP source, int width, int height, int bitCount)
{
    ScopedScreenDC screen;
    if (!screen.dc) return nullptr;
    void* bits = nullptr;
    ScopedGdiObject<HBITMAP> section(CreateBlankSection(screen.dc, width, height, bitCount, &bits));
    if (!section.handle) return nullptr;
    // COLORONCOLOR drops surplus rows and columns without averaging them. On failure the holder
    // still owns the section.
    if (!StretchBitmap(section.handle, source, width, height, COLORONCOLOR)) return nullptr;
    return section.Release();
}

}  // namespace

HBITMAP CreateBlankSection(HDC dc, int width, int height, int bitCount, void** bits)
{
    // One BITMAPINFO is enough because 24-bit and 32-bit BI_RGB pixels need no colour table.
    BITMAPINFO info = {};
    info.bmiHeader = MakeInfoHeader(width, height, bitCount);
    return CreateDIBSection(dc, &info, DIB_RGB_COLORS, bits, nullptr, 0);
}

// The source and destination are selected into memory DCs of their own.
BOOL StretchBitmap(HBITMAP destination, HBITMAP source, int width, int height, int stretchMode)
{
    BITMAP sourceInfo = {};
    // The source's own size is needed below, so that all of it is stretched whatever the target
    // size.
    if (!GetObjectW(source, sizeof sourceInfo, &sourceInfo)) return FALSE;

    ScopedScreenDC screen;
    if (!screen.dc) return FALSE;
    ScopedMemoryDC from(screen.dc);
    if (!from.dc) return FALSE;
    ScopedMemoryDC to(screen.dc);
    if (!to.dc) return FALSE;

    ScopedSelectObject selectSource(from.dc, source);
    ScopedSelectObject selectDestination(to.dc, destination);
    // A bitmap that is not a bitmap, or is selected elsewhere, can't take part.
    if (!selectSource.previous || !selectDestination.previous) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    SetStretchBltMode(to.dc, stretchMode);
    const BOOL copied =
        StretchBlt(to.dc, 0, 0, width, height, from.dc, 0, 0, sourceInfo.bmWidth, sourceInfo.bmHeight, SRCCOPY);
    // Read straight after the stretch, before another call can replace it. Success leaves the last
    // error at 0.
    const DWORD error = GetLastError();
    SetLastError(copied ? 0 : error);
    return copied;
}

HBITMAP CreateScaled24(HBITMAP source, int width, int height) { return CreateScaledSection(source, width, height, 24); }
HBITMAP CreateScaled32(HBITMAP source, int width, int height) { return CreateScaledSection(source, width, height, 32); }
