// icon/entry_decoder.cpp - an entry's picture as Windows draws it. Bitmap
// entries: the colour image with its own alpha when a 32-bit entry has any,
// else alpha 0 where the AND mask is set (Windows shows the screen there,
// inverted under a non-black colour) and 255 elsewhere. PNG entries: the
// PNG's samples as stored. Every size is checked against the entry's bytes
// before it is used.
#include "icon/entry_decoder.h"

#include <algorithm>
#include <new>
#include <utility>

#include "imaging/bitmap_utils.h"
#include "imaging/dib_header.h"
#include "imaging/image_limits.h"
#include "imaging/png_header.h"
#include "imaging/png_reader.h"
#include "model/byte_reader.h"
#include "model/message_ids.h"
#include "model/win32_holders.h"

namespace {

constexpr uint16_t kPngBitCount = 32;

// What a bitmap entry's header says, checked against the entry's bytes.
struct DIBLAYOUT {
    int width, height, bitCount;
    uint32_t colors, colorSize;  // colour table entries and bytes per entry
    uint64_t tableOffset, xorOffset, xorStride, andOffset, andStride;
    bool hasMask;                // the whole AND mask is present
};

bool ValidBitCount(uint32_t bits)
{
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// The header as Windows reads it: a core or an info header, uncompressed;
// the colour table as long as biClrUsed says (at most 256), else full for
// palette depths; the height covering colour image and mask. A mask that is
// not all there is no mask: the entry is opaque, as the system draws it.
ICONERROR ReadDibLayout(const unsigned char* bytes, size_t size, DIBLAYOUT* layout)
{
    // An entry's header is a core or a plain info header, nothing longer.
    uint32_t headerSize = 0;
    if (!ReadU32({bytes, size}, 0, &headerSize)) return ICONERR_ENTRY_TOO_SHORT;
    if (headerSize != kCoreHeaderSize && headerSize != kInfoHeaderSize) return ICONERR_BAD_HEADER;
    DIBHEADER dib;
    if (!ReadDibHeader({bytes, size}, &dib)) return ICONERR_ENTRY_TOO_SHORT;
    if (dib.compression != BI_RGB) return ICONERR_BAD_HEADER;
    const int64_t width = dib.width, doubleHeight = dib.height;
    const uint32_t bits = dib.bitCount, colors = std::min<uint32_t>(DibColorCount(dib), 256);
    layout->colorSize = dib.colorSize;
    if (!ValidBitCount(bits)) return ICONERR_BAD_BIT_COUNT;
    const int64_t height = doubleHeight / 2;
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide) return ICONERR_BAD_SIZE;

    layout->width = static_cast<int>(width);
    layout->height = static_cast<int>(height);
    layout->bitCount = static_cast<int>(bits);
    layout->colors = colors;
    layout->tableOffset = headerSize;
    layout->xorOffset = layout->tableOffset + static_cast<uint64_t>(colors) * layout->colorSize;
    layout->xorStride = DibRowBytes(static_cast<uint64_t>(width), bits);
    layout->andOffset = layout->xorOffset + layout->xorStride * static_cast<uint64_t>(height);
    layout->andStride = DibRowBytes(static_cast<uint64_t>(width), 1);
    if (layout->andOffset > size) return ICONERR_PIXELS_TRUNCATED;
    layout->hasMask = layout->andStride * static_cast<uint64_t>(height) <= size - layout->andOffset;
    return ICONERR_NONE;
}

// 5 bits widened to 8 as GDI widens them: the top bits repeated below.
inline uint32_t Widen5(uint32_t v) { return v << 3 | v >> 2; }

// Fills the 32-bit picture of a bitmap entry, bottom row first like the entry.
void DrawBitmapEntry(const unsigned char* bytes, const DIBLAYOUT& d, uint32_t* out)
{
    // Palette indexes past the table are black.
    uint32_t palette[256] = {};
    for (uint32_t i = 0; i < d.colors && i < 256; ++i) {
        const unsigned char* c = bytes + d.tableOffset + static_cast<uint64_t>(i) * d.colorSize;
        palette[i] = c[0] | c[1] << 8 | c[2] << 16;
    }
    const unsigned char* xorBits = bytes + d.xorOffset;
    const size_t w = static_cast<size_t>(d.width);

    // A 32-bit entry whose fourth byte is 0 throughout has no alpha: its AND mask decides.
    bool ownAlpha = false;
    if (d.bitCount == 32)
        for (size_t i = 0; i < w * d.height && !ownAlpha; ++i) ownAlpha = xorBits[4 * i + 3] != 0;

    for (int row = 0; row < d.height; ++row) {
        const unsigned char* in = xorBits + d.xorStride * row;
        uint32_t* to = out + w * row;
        switch (d.bitCount) {
        case 1:
        case 4:
        case 8: {
            const int bits = d.bitCount, perByte = 8 / bits;
            const unsigned field = (1u << bits) - 1;
            for (size_t x = 0; x < w; ++x) {
                const int shift = 8 - bits - static_cast<int>(x % perByte) * bits;
                to[x] = palette[in[x / perByte] >> shift & field];
            }
            break;
        }
        case 16:
            for (size_t x = 0; x < w; ++x) {
                const uint32_t v = GetU16(in + 2 * x);
                to[x] = Widen5(v & 31) | Widen5(v >> 5 & 31) << 8 | Widen5(v >> 10 & 31) << 16;
            }
            break;
        case 24:
            for (size_t x = 0; x < w; ++x) to[x] = in[3 * x] | in[3 * x + 1] << 8 | in[3 * x + 2] << 16;
            break;
        default:
            for (size_t x = 0; x < w; ++x) to[x] = GetU32(in + 4 * x);
            break;
        }
        if (ownAlpha) continue;
        const unsigned char* mask = d.hasMask ? bytes + d.andOffset + d.andStride * row : nullptr;
        for (size_t x = 0; x < w; ++x) {
            const bool transparent = mask && (mask[x / 8] & (0x80 >> (x % 8)));
            to[x] = (to[x] & 0x00FFFFFFu) | (transparent ? 0u : 0xFF000000u);
        }
    }
}

// An entry costs its picture's 32-bit pixels and the bytes it keeps.
bool TakeFromBudget(ENTRYBUDGET& budget, uint32_t width, uint32_t height, uint32_t bytes)
{
    const uint64_t cost = static_cast<uint64_t>(width) * height * 4 + bytes;
    if (cost > budget.left) return false;
    budget.left -= cost;
    return true;
}

ICONERROR DecodeBitmapEntry(const unsigned char* bytes, uint32_t size, ICONENTRY& entry, ENTRYBUDGET& budget)
{
    DIBLAYOUT layout;
    const ICONERROR error = ReadDibLayout(bytes, size, &layout);
    if (error != ICONERR_NONE) return error;
    if (!TakeFromBudget(budget, layout.width, layout.height, size)) return ICONERR_OVER_BUDGET;
    void* bits = nullptr;
    ScopedGdiObject<HBITMAP> image(CreateBlankSection(nullptr, layout.width, layout.height, 32, &bits));
    if (!image.handle) return ICONERR_NO_MEMORY;
    DrawBitmapEntry(bytes, layout, static_cast<uint32_t*>(bits));
    GdiFlush();
    entry.image = image.Release();
    entry.width = layout.width;
    entry.height = layout.height;
    entry.bitCount = layout.bitCount;
    entry.png = false;
    return ICONERR_NONE;
}

ICONERROR DecodePngEntry(const unsigned char* bytes, uint32_t size, ICONENTRY& entry, ENTRYBUDGET& budget)
{
    // The budget is taken by the size the PNG claims, before anything is decoded.
    PNGHEADER header;
    if (!ReadPngHeader(bytes, size, &header)) return ICONERR_BAD_PNG;
    if (header.width == 0 || header.height == 0 || header.width > static_cast<uint32_t>(kMaxImageSide) ||
        header.height > static_cast<uint32_t>(kMaxImageSide))
        return ICONERR_BAD_SIZE;
    if (!TakeFromBudget(budget, header.width, header.height, size)) return ICONERR_OVER_BUDGET;
    HBITMAP image = DecodePngBytes(bytes, size, PNGREAD_STORED_SAMPLES | PNGREAD_ALWAYS_ALPHA);
    if (!image) return ICONERR_BAD_PNG;
    BITMAP info = {};
    GetObjectW(image, sizeof info, &info);
    entry.image = image;
    entry.width = info.bmWidth;
    entry.height = info.bmHeight;
    entry.bitCount = 0;
    entry.png = true;
    return ICONERR_NONE;
}

}  // namespace

ENTRYBUDGET MakeEntryBudget() { return ENTRYBUDGET{kMaxBitmapBytes}; }

ICONERROR RefuseIconEntry(ICONENTRIES& icon, ICONERROR why)
{
    try {
        icon.outcomes.push_back(why);
    } catch (const std::bad_alloc&) {
        return ICONERR_NO_MEMORY;
    }
    if (icon.refused++ == 0) icon.error = why;
    return ICONERR_NONE;
}

ICONERROR AddIconEntry(ICONENTRIES& icon, const ENTRYRECORD& record, bool cursorRecord, const unsigned char* bytes,
                       uint32_t size, ENTRYBUDGET& budget)
{
    try {
        ICONENTRY entry;
        const ICONERROR error = HasPngSignature(bytes, size) ? DecodePngEntry(bytes, size, entry, budget)
                                                             : DecodeBitmapEntry(bytes, size, entry, budget);
        if (error == ICONERR_NO_MEMORY) return error;
        if (error != ICONERR_NONE) return RefuseIconEntry(icon, error);
        // Held here until the list has taken the entry.
        ScopedGdiObject<HBITMAP> image(entry.image);
        entry.record = record;
        if (cursorRecord) {
            entry.hotspotX = record.planes;
            entry.hotspotY = record.bitCount;
            entry.record.planes = 1;
            entry.record.bitCount = static_cast<uint16_t>(entry.png ? kPngBitCount : entry.bitCount);
        }
        entry.bytes.Append(bytes, size);
        icon.outcomes.reserve(icon.outcomes.size() + 1);
        icon.entries.push_back(std::move(entry));
        icon.outcomes.push_back(ICONERR_NONE);
        image.Release();
        return ICONERR_NONE;
    } catch (const std::bad_alloc&) {
        return ICONERR_NO_MEMORY;
    }
}

BOOL FinishIconRead(ICONENTRIES& icon, ICONERROR error)
{
    if (error == ICONERR_NONE && !icon.entries.empty()) {
        SetLastError(0);
        return TRUE;
    }
    const uint32_t refused = icon.refused;
    const ICONERROR first = icon.error;
    std::vector<ICONERROR> outcomes;
    outcomes.swap(icon.outcomes);
    ClearIconEntries(icon);
    icon.outcomes.swap(outcomes);
    icon.refused = refused;
    icon.error = error != ICONERR_NONE ? error : first != ICONERR_NONE ? first : ICONERR_NO_ENTRIES;
    SetLastError(icon.error == ICONERR_NO_MEMORY ? ERROR_NOT_ENOUGH_MEMORY : static_cast<DWORD>(-IDS_ERR_BADIMAGE));
    return FALSE;
}
