// icon/entry_canvas.cpp
#include "icon/entry_canvas.h"

#include "imaging/image_limits.h"

COLORPIXELS::~COLORPIXELS()
{
    if (pixels) HeapFree(GetProcessHeap(), 0, pixels);
}

bool ReadColorPixels(HBITMAP image, COLORPIXELS& colors)
{
    BITMAP info = {};
    if (GetObjectType(image) != OBJ_BITMAP || !GetObjectA(image, sizeof info, &info)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    const uint64_t bytes = 4ull * info.bmWidth * info.bmHeight;
    if (info.bmWidth <= 0 || info.bmHeight <= 0 || bytes > kMaxBitmapBytes) {
        SetLastError(ERROR_INVALID_DATA);
        return false;
    }
    auto* pixels = static_cast<uint32_t*>(HeapAlloc(GetProcessHeap(), 0, static_cast<SIZE_T>(bytes)));
    if (!pixels) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    BITMAPINFO request = {};
    request.bmiHeader.biSize = sizeof request.bmiHeader;
    request.bmiHeader.biWidth = info.bmWidth;
    request.bmiHeader.biHeight = info.bmHeight;
    request.bmiHeader.biPlanes = 1;
    request.bmiHeader.biBitCount = 32;
    request.bmiHeader.biCompression = BI_RGB;
    HDC dc = CreateCompatibleDC(nullptr);
    SetLastError(0);
    const int lines = dc ? GetDIBits(dc, image, 0, info.bmHeight, pixels, &request, DIB_RGB_COLORS) : 0;
    const DWORD error = GetLastError();
    if (dc) DeleteDC(dc);
    if (lines != info.bmHeight) {
        HeapFree(GetProcessHeap(), 0, pixels);
        SetLastError(error ? error : ERROR_INVALID_DATA);
        return false;
    }
    if (info.bmBitsPixel != 32)
        for (uint64_t i = 0; i < bytes / 4; ++i) pixels[i] &= 0x00FFFFFF;
    if (colors.pixels) HeapFree(GetProcessHeap(), 0, colors.pixels);
    colors.pixels = pixels;
    colors.width = info.bmWidth;
    colors.height = info.bmHeight;
    return true;
}

BOOL FailEntry(tagMASKEDDIBINFO& entry, DWORD error)
{
    ReleaseEntryBits(entry);
    SetLastError(error);
    return FALSE;
}
