// imaging/bmp_reader.cpp
#include "imaging/bmp_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "imaging/dib_header.h"
#include "imaging/file_bytes.h"
#include "imaging/image_limits.h"
#include "model/message_ids.h"
#include "model/win32_holders.h"

namespace {

constexpr DWORD kFileHeaderSize = 14;
constexpr DWORD kBadImage = static_cast<DWORD>(-IDS_ERR_BADIMAGE);
constexpr DWORD kTooLarge = static_cast<DWORD>(-IDS_ERR_TOOLARGE);

constexpr uint32_t kAlphaBitfields = 6;  // BI_ALPHABITFIELDS

// Where the pixels begin, from the file header: false unless the bytes begin
// with "BM" and the pixels after the file header, inside the file.
bool ReadFileHeader(BYTESPAN file, uint32_t* pixelOffset)
{
    uint16_t type = 0;
    if (!ReadU16(file, 0, &type) || type != 0x4D42 || !ReadU32(file, 10, pixelOffset)) return false;
    return *pixelOffset > kFileHeaderSize && *pixelOffset < file.size;
}

// The system's DIB functions take no lengths: they read what the header tells
// them. So the header is checked against what was really read before they see it.
// 0 when the blocks fit; kTooLarge for a sound header of an image larger than
// the program can hold; kBadImage otherwise.
DWORD DibFitsBlocks(BYTESPAN info, BYTESPAN pixels, DIBHEADER* dib, long long* scanLines)
{
    if (!ReadDibHeader(info, dib)) return kBadImage;
    const uint32_t bits = dib->bitCount, compression = dib->compression;
    uint64_t tableOffset = dib->size;
    if (dib->size >= kInfoHeaderSize) {
        // Masks follow a 40-byte header; longer headers hold them inside.
        const uint32_t masks = compression == BI_BITFIELDS ? 12 : compression == kAlphaBitfields ? 16 : 0;
        if (tableOffset < kInfoHeaderSize + masks) tableOffset = kInfoHeaderSize + masks;
    }
    if (!SpanHolds(info.size, tableOffset, static_cast<uint64_t>(DibColorCount(*dib)) * dib->colorSize))
        return kBadImage;

    const long long width = dib->width, height = dib->height;
    const long long lines = height < 0 ? -height : height;
    if (width <= 0 || lines == 0) return kBadImage;
    // A size past the limits is told apart from damage only for a depth that exists.
    const DWORD tooLarge = bits <= 32 ? kTooLarge : kBadImage;
    if (width > kMaxImageSide || lines > kMaxImageSide) return tooLarge;
    const uint64_t bitmapBytes = DibRowBytes(width, bits) * lines;
    if (bitmapBytes > kMaxBitmapBytes) return tooLarge;

    switch (compression) {
    case BI_RGB:
    case BI_BITFIELDS:
    case kAlphaBitfields:
        if (pixels.size < bitmapBytes) return kBadImage;
        break;
    case BI_RLE8:
    case BI_RLE4: {
        // Top-down RLE does not exist; the stream is walked before GDI decodes it.
        if (height < 0 || bits != (compression == BI_RLE8 ? 8u : 4u)) return kBadImage;
        const uint32_t declared = dib->sizeImage;
        if (declared > pixels.size) return kBadImage;
        if (!RleStaysInside(pixels.bytes, declared ? declared : pixels.size, static_cast<int>(bits), width, lines))
            return kBadImage;
        break;
    }
    default:
        if (dib->sizeImage > pixels.size) return kBadImage;
        break;
    }
    *scanLines = lines;
    return 0;
}

bool IsUncompressed(const DIBHEADER& dib)
{
    return dib.compression == BI_RGB || dib.compression == BI_BITFIELDS || dib.compression == kAlphaBitfields;
}

// Pixels checked by DibFitsBlocks (`infoSize` bytes of headers and colour
// table), decoded by GDI into a new section of the same header uncompressed:
// no DIB section is itself compressed.
HBITMAP DecodeWithGdi(const unsigned char* info, size_t infoSize, const void* pixels, long long scanLines)
{
    ScopedScreenDC screen;
    if (!screen.dc) return nullptr;
    ScopedMemoryDC memory(screen.dc);
    if (!memory.dc) return nullptr;

    ScopedHeapBlock uncompressed(infoSize);
    if (!uncompressed.block) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    std::memcpy(uncompressed.block, info, infoSize);
    DIBHEADER dib;
    if (ReadDibHeader({info, infoSize}, &dib) && dib.size >= kInfoHeaderSize) {
        auto* header = static_cast<BITMAPINFOHEADER*>(uncompressed.block);
        header->biCompression = BI_RGB;
        header->biSizeImage = 0;
    }

    // GDI does not always set an error when it refuses a header: an error left
    // from earlier must not be taken for its reason.
    const auto* bitmapInfo = reinterpret_cast<const BITMAPINFO*>(info);
    void* bits = nullptr;
    SetLastError(0);
    ScopedGdiObject<HBITMAP> bitmap(
        CreateDIBSection(memory.dc, static_cast<BITMAPINFO*>(uncompressed.block), DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap.handle) {
        if (GetLastError() == 0) SetLastError(kBadImage);
        return nullptr;
    }
    SetLastError(0);
    if (!SetDIBits(memory.dc, bitmap.handle, 0, static_cast<UINT>(scanLines), pixels, bitmapInfo, DIB_RGB_COLORS)) {
        if (GetLastError() == 0) SetLastError(kBadImage);
        return nullptr;
    }
    SetLastError(0);
    return bitmap.Release();
}

}  // namespace

bool BmpBlocksPresent(const unsigned char* file, size_t size)
{
    uint32_t pixelOffset = 0;
    if (!file || !ReadFileHeader({file, size}, &pixelOffset)) return false;
    DIBHEADER dib;
    long long scanLines = 0;
    return DibFitsBlocks({file + kFileHeaderSize, size - kFileHeaderSize}, {file + pixelOffset, size - pixelOffset},
                         &dib, &scanLines) == 0;
}

bool RleStaysInside(const unsigned char* data, size_t size, int bitsPerPixel, long long width, long long height)
{
    long long x = 0, y = 0;
    size_t i = 0;
    while (i + 1 < size) {
        const unsigned count = data[i], value = data[i + 1];
        i += 2;
        if (count > 0) {  // a run of `count` pixels
            if (y >= height || x + count > width) return false;
            x += count;
            continue;
        }
        switch (value) {
        case 0: x = 0; ++y; break;  // end of line
        case 1: return true;        // end of bitmap
        case 2:                     // delta
            if (i + 1 >= size) return false;
            x += data[i];
            y += data[i + 1];
            i += 2;
            if (x > width || y > height || (y == height && x > 0)) return false;
            break;
        default: {  // `value` literal pixels, padded to a whole word
            if (y >= height || x + value > width) return false;
            const size_t bytes = bitsPerPixel == 8 ? value : (value + 1) / 2;
            i += (bytes + 1) & ~static_cast<size_t>(1);
            if (i > size) return false;
            x += value;
            break;
        }
        }
    }
    return true;  // a stream that stops without its end mark leaves the rest unset
}

HBITMAP DecodeBmpBytes(const unsigned char* file, size_t size)
{
    // As BmpBlocksPresent, keeping the reason: a sound image past the limits, or damage.
    uint32_t pixelOffset = 0;
    if (!file || !ReadFileHeader({file, size}, &pixelOffset)) {
        SetLastError(kBadImage);
        return nullptr;
    }
    const size_t pixelSize = size - pixelOffset;
    DIBHEADER dib;
    long long scanLines = 0;
    if (const DWORD unfit = DibFitsBlocks({file + kFileHeaderSize, size - kFileHeaderSize},
                                          {file + pixelOffset, pixelSize}, &dib, &scanLines)) {
        SetLastError(unfit);
        return nullptr;
    }

    // The system's functions read the headers in place: they get an aligned
    // copy of what they read, the header with its masks and colour table.
    const uint64_t wanted = static_cast<uint64_t>(dib.size) + 16 + 256 * 4;
    const size_t infoSize = static_cast<size_t>(std::min<uint64_t>(size - kFileHeaderSize,
                                                                   std::max<uint64_t>(pixelOffset - kFileHeaderSize, wanted)));
    ScopedHeapBlock info(infoSize);
    if (!info.block) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    std::memcpy(info.block, file + kFileHeaderSize, infoSize);
    if (!IsUncompressed(dib))
        return DecodeWithGdi(info.bytes(), infoSize, file + pixelOffset, scanLines);

    // Uncompressed pixels are already in the section's own layout.
    void* bits = nullptr;
    SetLastError(0);
    ScopedGdiObject<HBITMAP> bitmap(
        CreateDIBSection(nullptr, static_cast<BITMAPINFO*>(info.block), DIB_RGB_COLORS, &bits, nullptr, 0));
    BITMAP section = {};
    if (!bitmap.handle || !bits || !GetObjectW(bitmap.handle, sizeof section, &section)) {
        if (GetLastError() == 0) SetLastError(kBadImage);
        return nullptr;
    }
    const uint64_t bytes = static_cast<uint64_t>(section.bmWidthBytes) * static_cast<uint64_t>(section.bmHeight);
    if (bytes > pixelSize) {
        SetLastError(kBadImage);
        return nullptr;
    }
    std::memcpy(bits, file + pixelOffset, static_cast<size_t>(bytes));
    SetLastError(0);
    return bitmap.Release();
}

HBITMAP LoadBitmapFile(LPCWSTR path)
{
    FILEBYTES file;
    if (!ReadFileBytes(path, kMaxBmpFileBytes, file)) {
        if (GetLastError() == ERROR_FILE_TOO_LARGE) SetLastError(kTooLarge);
        return nullptr;
    }
    return DecodeBmpBytes(file.bytes, file.size);
}
