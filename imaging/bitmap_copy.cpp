// imaging/bitmap_copy.cpp
#include "imaging/bitmap_utils.h"
#include "model/win32_holders.h"

namespace {

// Copies with the source and destination selected into memory DCs of their own.
BOOL CopyBetweenBitmaps(HBITMAP destination, HBITMAP source, int width, int height, bool stretch, int stretchMode)
{
    BITMAP sourceInfo = {};
    if (stretch && !GetObjectA(source, sizeof sourceInfo, &sourceInfo)) return FALSE;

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
    BOOL copied;
    if (stretch) {
        SetStretchBltMode(to.dc, stretchMode);
        copied = StretchBlt(to.dc, 0, 0, width, height, from.dc, 0, 0, sourceInfo.bmWidth, sourceInfo.bmHeight,
                            SRCCOPY);
    } else {
        copied = BitBlt(to.dc, 0, 0, width, height, from.dc, 0, 0, SRCCOPY);
    }
    const DWORD error = GetLastError();
    SetLastError(copied ? 0 : error);
    return copied;
}

HBITMAP CreateFilledSection(HBITMAP source, int width, int height, int bitCount, bool scaled)
{
    ScopedScreenDC screen;
    if (!screen.dc) return nullptr;
    void* bits = nullptr;
    ScopedGdiObject<HBITMAP> section(CreateBlankSection(screen.dc, width, height, bitCount, &bits));
    if (!section.handle) return nullptr;
    const BOOL filled = scaled ? StretchBitmap(section.handle, source, width, height, COLORONCOLOR)
                               : BltBitmap(section.handle, source, width, height);
    if (!filled) return nullptr;
    return section.Release();
}

}  // namespace

HBITMAP CreateBlankSection(HDC dc, int width, int height, int bitCount, void** bits)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = static_cast<WORD>(bitCount);
    info.bmiHeader.biCompression = BI_RGB;
    return CreateDIBSection(dc, &info, DIB_RGB_COLORS, bits, nullptr, 0);
}

BOOL BltBitmap(HBITMAP destination, HBITMAP source, int width, int height)
{
    return CopyBetweenBitmaps(destination, source, width, height, false, 0);
}

BOOL StretchBitmap(HBITMAP destination, HBITMAP source, int width, int height, int stretchMode)
{
    return CopyBetweenBitmaps(destination, source, width, height, true, stretchMode);
}

HBITMAP CreateCopy24(HBITMAP source, int width, int height) { return CreateFilledSection(source, width, height, 24, false); }
HBITMAP CreateCopy32(HBITMAP source, int width, int height) { return CreateFilledSection(source, width, height, 32, false); }
HBITMAP CreateScaled24(HBITMAP source, int width, int height) { return CreateFilledSection(source, width, height, 24, true); }
HBITMAP CreateScaled32(HBITMAP source, int width, int height) { return CreateFilledSection(source, width, height, 32, true); }

HBITMAP DuplicateBitmap(HBITMAP source)
{
    return static_cast<HBITMAP>(CopyImage(source, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
}
