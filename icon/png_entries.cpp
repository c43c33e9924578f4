// icon/png_entries.cpp - entries stored as PNG data. Icons hold 32-bit RGBA
// PNG images: an RGB or palette PNG entry is drawn with red and blue swapped
// by the system's own icon loader, so every entry written here is 8-bit RGBA.
#include <cstring>
#include <new>

#include "icon/entry_builders.h"

#include "icon/entry_canvas.h"
#include "imaging/bitmap_utils.h"
#include "imaging/png_header.h"
#include "imaging/png_writer.h"
#include "model/message_ids.h"
#include "model/win32_holders.h"

namespace {

constexpr uint8_t kColorTypeRgba = 6;

bool DescribeImage(HBITMAP image, BUILTENTRY& entry)
{
    BITMAP info = {};
    if (!DescribeBitmap(image, &info)) return false;
    entry.bitmap = info;
    entry.colorCount = 0;
    return true;
}

BOOL FinishPngEntry(BUILTENTRY& entry, BOOL encoded)
{
    entry.bytesInRes = entry.pngData.size;
    if (encoded) SetLastError(0);
    return encoded;
}

// The image as an RGBA PNG; below 32 bits it is opaque.
BOOL EncodeRgbaEntry(BUILTENTRY& entry, HBITMAP image)
{
    if (entry.bitmap.bmBitsPixel == 32) return FinishPngEntry(entry, EncodePng(entry.pngData, image));

    COLORPIXELS colors;
    if (!ReadColorPixels(image, colors)) return FALSE;
    void* bits = nullptr;
    ScopedGdiObject<HBITMAP> opaque(CreateBlankSection(nullptr, colors.width, colors.height, 32, &bits));
    if (!opaque.handle) return FALSE;
    auto* out = static_cast<uint32_t*>(bits);
    for (int row = 0; row < colors.height; ++row) {
        const uint32_t* in = colors.Row(row);
        for (int x = 0; x < colors.width; ++x) *out++ = in[x] | 0xFF000000u;
    }
    GdiFlush();
    return FinishPngEntry(entry, EncodePng(entry.pngData, opaque.handle));
}

}  // namespace

BOOL BuildAlphaPngEntry(BUILTENTRY& entry, HBITMAP image)
{
    BITMAP info = {};
    if (!DescribeBitmap(image, &info)) return FALSE;
    if (info.bmBitsPixel != 32) {
        SetLastError(static_cast<DWORD>(-IDS_ERR_BADALPHA));
        return FALSE;
    }
    entry.bitmap = info;
    entry.colorCount = 0;
    return FinishPngEntry(entry, EncodePng(entry.pngData, image));
}

BOOL BuildOpaquePngEntry(BUILTENTRY& entry, HBITMAP image)
{
    if (!DescribeImage(image, entry)) return FALSE;
    return EncodeRgbaEntry(entry, image);
}

BOOL BuildStoredPngEntry(BUILTENTRY& entry, HBITMAP image, const DataStream& file)
{
    if (!DescribeImage(image, entry)) return FALSE;
    PNGHEADER header;
    const bool storable = ReadPngHeader(file.data, file.size, &header) && header.colorType == kColorTypeRgba &&
                          header.bitDepth == 8 && header.width == static_cast<uint32_t>(entry.bitmap.bmWidth) &&
                          header.height == static_cast<uint32_t>(entry.bitmap.bmHeight);
    if (!storable) return EncodeRgbaEntry(entry, image);
    entry.pngData = file;
    return FinishPngEntry(entry, TRUE);
}
