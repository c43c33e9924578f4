// imaging/bmp_reader.cpp
#include "imaging/bmp_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "imaging/file_bytes.h"
#include "imaging/image_limits.h"
#include "model/message_ids.h"
#include "model/win32_holders.h"

namespace {

constexpr DWORD kFileHeaderSize = 14;
constexpr DWORD kBadImage = static_cast<DWORD>(-IDS_ERR_BADIMAGE);
constexpr DWORD kTooLarge = static_cast<DWORD>(-IDS_ERR_TOOLARGE);

uint16_t Read16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Read32(const unsigned char* p)
{
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// The system's DIB functions take no lengths: they read what the header tells
// them. So the header is checked against what was really read before they see it.
// 0 when the blocks fit; kTooLarge for a sound header of an image larger than
// the program can hold; kBadImage otherwise.
DWORD DibFitsBlocks(const unsigned char* info, size_t infoSize, const unsigned char* pixels, size_t pixelSize,
                    long long* scanLines)
{
    if (infoSize < 4) return kBadImage;
    const uint32_t headerSize = Read32(info);
    if (headerSize > infoSize) return kBadImage;

    long long width, height;
    uint32_t bits, compression, colors, entrySize;
    uint64_t tableOffset;
    if (headerSize == sizeof(BITMAPCOREHEADER)) {
        width = Read16(info + 4);
        height = Read16(info + 6);
        bits = Read16(info + 10);
        compression = BI_RGB;
        colors = bits <= 8 ? 1u << bits : 0;
        entrySize = 3;
        tableOffset = headerSize;
    } else if (headerSize >= sizeof(BITMAPINFOHEADER)) {
        width = static_cast<int32_t>(Read32(info + 4));
        height = static_cast<int32_t>(Read32(info + 8));
        bits = Read16(info + 14);
        compression = Read32(info + 16);
        const uint32_t used = Read32(info + 32);
        colors = used ? used : (bits <= 8 ? 1u << bits : 0);
        entrySize = 4;
        // Masks follow a 40-byte header; longer headers hold them inside.
        const uint32_t masks = compression == BI_BITFIELDS ? 12 : compression == 6 /* BI_ALPHABITFIELDS */ ? 16 : 0;
        tableOffset = headerSize > sizeof(BITMAPINFOHEADER) + masks ? headerSize : sizeof(BITMAPINFOHEADER) + masks;
    } else {
        return kBadImage;
    }
    if (tableOffset + static_cast<uint64_t>(colors) * entrySize > infoSize) return kBadImage;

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
    case 6:
        if (pixelSize < bitmapBytes) return kBadImage;
        break;
    case BI_RLE8:
    case BI_RLE4: {
        // Top-down RLE does not exist; the stream is walked before GDI decodes it.
        if (height < 0 || bits != (compression == BI_RLE8 ? 8u : 4u)) return kBadImage;
        const uint32_t declared = Read32(info + 20);
        if (declared > pixelSize) return kBadImage;
        if (!RleStaysInside(pixels, declared ? declared : pixelSize, static_cast<int>(bits), width, lines))
            return kBadImage;
        break;
    }
    default: {
        const uint32_t declared = Read32(info + 20);
        if (declared > pixelSize) return kBadImage;
        break;
    }
    }
    *scanLines = lines;
    return 0;
}

bool IsUncompressed(const unsigned char* info, size_t infoSize)
{
    if (infoSize < 4) return false;
    const uint32_t headerSize = Read32(info);
    if (headerSize == sizeof(BITMAPCOREHEADER)) return true;
    if (headerSize < sizeof(BITMAPINFOHEADER) || headerSize > infoSize) return false;
    const uint32_t compression = Read32(info + 16);
    return compression == BI_RGB || compression == BI_BITFIELDS || compression == 6 /* BI_ALPHABITFIELDS */;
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
    if (infoSize >= sizeof(BITMAPINFOHEADER) && Read32(info) >= sizeof(BITMAPINFOHEADER)) {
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
    if (size < kFileHeaderSize || Read16(file) != 0x4D42) return false;
    const uint32_t pixelOffset = Read32(file + 10);
    if (pixelOffset <= kFileHeaderSize || pixelOffset >= size) return false;
    long long scanLines = 0;
    return DibFitsBlocks(file + kFileHeaderSize, size - kFileHeaderSize, file + pixelOffset, size - pixelOffset,
                         &scanLines) == 0;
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
    if (!file || size < kFileHeaderSize || Read16(file) != 0x4D42) {
        SetLastError(kBadImage);
        return nullptr;
    }
    const uint32_t pixelOffset = Read32(file + 10);
    if (pixelOffset <= kFileHeaderSize || pixelOffset >= size) {
        SetLastError(kBadImage);
        return nullptr;
    }
    const size_t pixelSize = size - pixelOffset;
    long long scanLines = 0;
    if (const DWORD unfit =
            DibFitsBlocks(file + kFileHeaderSize, size - kFileHeaderSize, file + pixelOffset, pixelSize, &scanLines)) {
        SetLastError(unfit);
        return nullptr;
    }

    // The system's functions read the headers in place: they get an aligned
    // copy of what they read, the header with its masks and colour table.
    const uint32_t headerSize = Read32(file + kFileHeaderSize);
    const uint64_t wanted = static_cast<uint64_t>(headerSize) + 16 + 256 * 4;
    const size_t infoSize = static_cast<size_t>(std::min<uint64_t>(size - kFileHeaderSize,
                                                                   std::max<uint64_t>(pixelOffset - kFileHeaderSize, wanted)));
    ScopedHeapBlock info(infoSize);
    if (!info.block) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    std::memcpy(info.block, file + kFileHeaderSize, infoSize);
    if (!IsUncompressed(info.bytes(), infoSize))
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
