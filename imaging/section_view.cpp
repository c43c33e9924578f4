// imaging/section_view.cpp
#include "imaging/section_view.h"

#include <cstring>

#include "imaging/bitmap_utils.h"
#include "imaging/image_limits.h"
#include "model/win32_holders.h"

namespace {

bool PlainMasks(const DIBSECTION& section)
{
    const DWORD* m = section.dsBitfields;
    switch (section.dsBm.bmBitsPixel) {
    case 16: return section.dsBmih.biCompression == BI_RGB || (m[0] == 0x7C00 && m[1] == 0x03E0 && m[2] == 0x001F);
    case 24: return section.dsBmih.biCompression == BI_RGB;
    case 32: return section.dsBmih.biCompression == BI_RGB || (m[0] == 0xFF0000 && m[1] == 0xFF00 && m[2] == 0xFF);
    default: return false;
    }
}

}  // namespace

bool ViewSectionRows(HBITMAP bitmap, SECTIONVIEW* view)
{
    DIBSECTION section = {};
    if (GetObjectType(bitmap) != OBJ_BITMAP || GetObjectW(bitmap, sizeof section, &section) != sizeof section ||
        !section.dsBm.bmBits || !PlainMasks(section))
        return false;
    const int width = section.dsBm.bmWidth, height = section.dsBm.bmHeight;
    const size_t rowBytes = static_cast<size_t>(DibRowBytes(width, section.dsBm.bmBitsPixel));
    if (width <= 0 || height <= 0 || static_cast<size_t>(section.dsBm.bmWidthBytes) != rowBytes) return false;
    GdiFlush();

    // The section does not say its row order here (Wine reports every height
    // as positive): GDI's own row `probe` from the bottom tells, read from a
    // pair of rows, `probe` from either end in memory, that differ. When every
    // row equals its mirror, both orders give the same rows.
    const auto* first = static_cast<const unsigned char*>(section.dsBm.bmBits);
    const unsigned char* last = first + (height - 1) * rowBytes;
    int probe = 0;
    while (probe < height / 2 && std::memcmp(first + probe * rowBytes, last - probe * rowBytes, rowBytes) == 0) ++probe;
    bool bottomUp = true;
    if (probe < height / 2) {
        struct {
            BITMAPINFOHEADER header;
            DWORD masks[3];
        } format = {};
        format.header = MakeInfoHeader(width, height, section.dsBm.bmBitsPixel);
        ScopedHeapBlock gdiRow(rowBytes);  // no exception when memory runs out
        ScopedMemoryDC dc(nullptr);
        if (!gdiRow.block || !dc.dc ||
            GetDIBits(dc.dc, bitmap, probe, 1, gdiRow.block, reinterpret_cast<BITMAPINFO*>(&format), DIB_RGB_COLORS) != 1)
            return false;
        if (std::memcmp(gdiRow.block, first + probe * rowBytes, rowBytes) == 0)
            bottomUp = true;
        else if (std::memcmp(gdiRow.block, last - probe * rowBytes, rowBytes) == 0)
            bottomUp = false;
        else
            return false;
    }
    view->bottom = bottomUp ? first : last;
    view->stride = bottomUp ? static_cast<ptrdiff_t>(rowBytes) : -static_cast<ptrdiff_t>(rowBytes);
    view->width = width;
    view->height = height;
    view->bitCount = section.dsBm.bmBitsPixel;
    return true;
}
