// tests/support/hand_icons.cpp
#include "support/hand_icons.h"

#include <windows.h>

#include <algorithm>
#include <functional>

#include "support/bitmaps.h"
#include "support/test_support.h"

namespace {

// Writes icon files byte by byte, and from one sound file makes a set of altered ones, each with
// the result expected of it. MakeBitmapEntry fills palette, pixels and mask from a generator with
// a fixed start, and MakeIconFile puts such entries behind a directory. SOUNDICON joins a bitmap
// and a PNG this way, and HostileIcons changes a fresh copy of its file for each case. The
// generator's state is shared by all calls, so an entry's bytes depend on the entries made before
// it.
uint32_t randomState = 12345;
// The state must not be 0, which these shifts would keep at 0 for good; from any other start they
// never reach it.
uint32_t Random()
{
    randomState ^= randomState << 13;
    randomState ^= randomState >> 17;
    randomState ^= randomState << 5;
    return randomState;
}

}  // namespace

std::vector<unsigned char> MakeIconFile(const std::vector<std::vector<unsigned char>>& entries, uint16_t type,
                                        const std::vector<RECORD>& records)
{
    Bytes b;
    b.u16(0).u16(type).u16(static_cast<unsigned>(entries.size()));
    // Data begins behind the 6-byte header and the 16-byte records, at 38 for two entries, and
    // follows in order without gaps.
    uint32_t offset = 6 + 16 * static_cast<uint32_t>(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        // An entry without a record gets this fixed one, which isn't worked out from its data, so
        // the directory and the entry may disagree.
        const RECORD r = i < records.size() ? records[i] : RECORD{16, 16, 0, 0, 1, 32};
        b.u8(r.width).u8(r.height).u8(r.colorCount).u8(r.reserved).u16(r.planes).u16(r.bitCount);
        b.u32(static_cast<uint32_t>(entries[i].size())).u32(offset);
        offset += static_cast<uint32_t>(entries[i].size());
    }
    for (const std::vector<unsigned char>& e : entries) b.data.insert(b.data.end(), e.begin(), e.end());
    return b.data;
}

std::vector<unsigned char> MakeBitmapEntry(const HANDENTRY& e)
{
    Bytes b;
    uint32_t colors = e.bits <= 8 ? 1u << e.bits : 0;
    // Either header gives the height of colour rows and mask rows together, twice the image's,
    // even when `withMask` leaves the mask out. The 12-byte header has no field for `clrUsed`,
    // which then has no effect.
    if (e.core) {
        b.u32(12).u16(e.width).u16(2 * e.height).u16(1).u16(e.bits);
    } else {
        b.u32(40).u32(e.width).u32(2 * e.height).u16(1).u16(e.bits).u32(BI_RGB).u32(0).u32(0).u32(0);
        b.u32(e.clrUsed).u32(0);
        // A count above 256 still stands in the header as given, but only 256 colours are written.
        if (e.clrUsed) colors = e.clrUsed < 256 ? e.clrUsed : 256;
    }
    for (uint32_t i = 0; i < colors; ++i) {
        // Entry 0 is black, so the palette starts with zero bytes. The overlapping case in
        // HostileIcons points the second record there, where a header size of 0 is then read.
        const uint32_t c = i % 5 == 0 ? 0 : Random();  // some black entries
        b.u8(c & 0xFF).u8(c >> 8 & 0xFF).u8(c >> 16 & 0xFF);
        if (!e.core) b.u8(c >> 24);
    }
    // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4 units, so
    // 16 bytes.
    const size_t stride = (static_cast<size_t>(e.width) * e.bits + 31) / 32 * 4;
    for (size_t i = 0; i < stride * e.height; ++i) {
        unsigned v = Random() & 0xFF;
        // The fourth byte of a 32-bit pixel is its alpha. Values under 40 become 0 and those over
        // 200 become 255, so clear, partly clear and opaque pixels all turn up; without `alpha`
        // each one is 0.
        if (e.bits == 32 && i % 4 == 3) v = e.alpha ? (v < 40 ? 0 : v > 200 ? 255 : v) : 0;
        b.u8(v);
    }
    if (e.withMask) {
        // The mask has one bit a pixel in padded rows of its own: 16 pixels take 4 bytes, not 2.
        const size_t andStride = (static_cast<size_t>(e.width) + 31) / 32 * 4;
        for (size_t i = 0; i < andStride * e.height; ++i) b.u8(Random() & 0xFF);
    }
    return b.data;
}

SOUNDICON::SOUNDICON()
{
    // Takes 40 bytes of header, 1024 of palette, 256 of pixels and 64 of mask. The size cases in
    // HostileIcons cut at these borders, so a change here means changing them too: 40 + 1024 + 255
    // is one byte short of the pixels, and 256 + 60 is four short of the mask.
    bitmap = MakeBitmapEntry({16, 16, 8});
    png = ReadWholeFile(TestDataPath(L"pngsuite/png/basn6a08.png"));
    file = MakeIconFile({bitmap, png});
}

void Put32(std::vector<unsigned char>& b, size_t at, uint32_t v)
{
    // Overwrites in place, low byte first, and never lengthens the vector: `at` + 3 must lie
    // inside it.
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}
void Put16(std::vector<unsigned char>& b, size_t at, uint32_t v)
{
    b[at] = v & 0xFF;
    b[at + 1] = v >> 8 & 0xFF;
}

std::vector<HOSTILEICON> HostileIcons()
{
    const SOUNDICON sound;
    const size_t first = SOUNDICON::kFirstRecord, second = SOUNDICON::kSecondRecord, data = SOUNDICON::kFirstData;
    const size_t pngData = sound.SecondData();
    const char* idatType = "IDAT";
    // Place of the chunk's type in the whole file; its data starts 4 bytes on, so the CRC case
    // flips bits in the eleventh data byte and leaves the stored CRC as it was.
    const size_t idat = pngData + (std::search(sound.png.begin(), sound.png.end(), idatType, idatType + 4) -
                                   sound.png.begin());
    // The bitmap entry's header fields, from the start of the file.
    const size_t width = data + 4, height = data + 8, bitCount = data + 14, compression = data + 16;
    // `error` and `entries` are the expected outcome: a fault in the file's header or directory
    // leaves 0 entries, while a fault in one of the two entries leaves the other, so 1.
    struct CASE {
        const char* what;
        std::function<void(std::vector<unsigned char>&)> change;
        ICONERROR error;
        size_t entries;
        bool drawnAsSystem = false;
    };
    // In a record, + 8 is the size and + 12 the offset. The wrapping case has 0xFFFFFFF0 + 0x20,
    // which is 0x10 in 32 bits and would seem to fit. PNG stores numbers high byte first but Put32
    // writes the low byte first, so the PNG sizes are given reversed: 0xA0860100 is written 00 01
    // 86 A0, which is 100,000, and 0x00400000 gives 16,384. Taking 12 from the PNG's size drops
    // just its IEND chunk.
    const CASE cases[] = {
        {"sound", [](auto&) {}, ICONERR_NONE, 2, true},
        {"empty", [](auto& b) { b.clear(); }, ICONERR_NOT_AN_ICON, 0},
        {"a BMP file", [](auto& b) { b = MakeBmp(2, 2, 24, BI_RGB, {}, std::vector<unsigned char>(16)); },
         ICONERR_NOT_AN_ICON, 0},
        {"type 3", [](auto& b) { Put16(b, 2, 3); }, ICONERR_NOT_AN_ICON, 0},
        {"header cut", [](auto& b) { b.resize(5); }, ICONERR_NOT_AN_ICON, 0},
        {"count 0", [](auto& b) { Put16(b, 4, 0); }, ICONERR_NO_ENTRIES, 0},
        {"directory cut", [](auto& b) { b.resize(30); }, ICONERR_TRUNCATED_DIRECTORY, 0},
        {"65,535 entries in a tiny file", [](auto& b) { Put16(b, 4, 65535); }, ICONERR_TRUNCATED_DIRECTORY, 0},
        {"65,535 entries with their whole directory",
         [&](auto& b) {
             // The directory is complete, 6 + 16 * 65535 = 1,048,566 bytes, and each record points
             // to the one bitmap behind it, so the count is what's wrong and not a cut directory
             // or a stray offset.
             Bytes big;
             big.u16(0).u16(1).u16(65535);
             const uint32_t size = static_cast<uint32_t>(sound.bitmap.size()), offset = 6 + 16 * 65535;
             for (int i = 0; i < 65535; ++i) big.u8(16).u8(16).u8(0).u8(0).u16(1).u16(8).u32(size).u32(offset);
             big.data.insert(big.data.end(), sound.bitmap.begin(), sound.bitmap.end());
             b = big.data;
         },
         ICONERR_TOO_MANY_ENTRIES, 0},
        {"entry past the end", [&](auto& b) { Put32(b, first + 12, static_cast<uint32_t>(b.size())); },
         ICONERR_ENTRY_OUTSIDE_FILE, 1},
        {"size past the end", [&](auto& b) { Put32(b, first + 8, 0xFFFFFFFF); }, ICONERR_ENTRY_OUTSIDE_FILE, 1},
        {"offset and size wrapping in 32 bits",
         [&](auto& b) { Put32(b, first + 12, 0xFFFFFFF0), Put32(b, first + 8, 0x20); }, ICONERR_ENTRY_OUTSIDE_FILE, 1},
        {"entries overlapping", [&](auto& b) { Put32(b, second + 12, static_cast<uint32_t>(data + 40)); },
         ICONERR_BAD_HEADER, 1},
        {"both records on one entry",
         [&](auto& b) { std::copy(b.begin() + first, b.begin() + first + 16, b.begin() + second); }, ICONERR_NONE, 2,
         true},
        {"entries in reverse order",
         [&](auto& b) {
             // Swaps the two records and leaves the data where it is, so the first record points
             // behind the second one's data.
             std::vector<unsigned char> r(b.begin() + first, b.begin() + first + 16);
             std::copy(b.begin() + second, b.begin() + second + 16, b.begin() + first);
             std::copy(r.begin(), r.end(), b.begin() + second);
         },
         ICONERR_NONE, 2, true},
        {"entry on the directory", [&](auto& b) { Put32(b, first + 12, 0); }, ICONERR_BAD_HEADER, 1},
        {"zero-length entry", [&](auto& b) { Put32(b, first + 8, 0); }, ICONERR_ENTRY_TOO_SHORT, 1},
        {"three-byte entry", [&](auto& b) { Put32(b, first + 8, 3); }, ICONERR_ENTRY_TOO_SHORT, 1},
        {"header cut short", [&](auto& b) { Put32(b, first + 8, 39); }, ICONERR_ENTRY_TOO_SHORT, 1},
        {"height not twice the image", [&](auto& b) { Put32(b, height, 16); }, ICONERR_NONE, 2, true},
        {"odd height", [&](auto& b) { Put32(b, height, 33); }, ICONERR_NONE, 2, true},
        {"height 1", [&](auto& b) { Put32(b, height, 1); }, ICONERR_BAD_SIZE, 1},
        {"negative height", [&](auto& b) { Put32(b, height, static_cast<uint32_t>(-32)); }, ICONERR_BAD_SIZE, 1},
        {"width 0", [&](auto& b) { Put32(b, width, 0); }, ICONERR_BAD_SIZE, 1},
        {"width 100,000", [&](auto& b) { Put32(b, width, 100000); }, ICONERR_BAD_SIZE, 1},
        {"wider than the entry", [&](auto& b) { Put32(b, width, 16000); }, ICONERR_PIXELS_TRUNCATED, 1},
        {"bit count 0", [&](auto& b) { Put16(b, bitCount, 0); }, ICONERR_BAD_BIT_COUNT, 1},
        {"bit count 2", [&](auto& b) { Put16(b, bitCount, 2); }, ICONERR_BAD_BIT_COUNT, 1},
        {"bit count 3", [&](auto& b) { Put16(b, bitCount, 3); }, ICONERR_BAD_BIT_COUNT, 1},
        {"bit count 64", [&](auto& b) { Put16(b, bitCount, 64); }, ICONERR_BAD_BIT_COUNT, 1},
        {"compressed", [&](auto& b) { Put32(b, compression, BI_RLE8); }, ICONERR_BAD_HEADER, 1},
        {"header of 108 bytes", [&](auto& b) { Put32(b, data, 108); }, ICONERR_BAD_HEADER, 1},
        {"AND mask missing", [&](auto& b) { Put32(b, first + 8, static_cast<uint32_t>(40 + 1024 + 256)); },
         ICONERR_NONE, 2, true},
        {"AND mask short", [&](auto& b) { Put32(b, first + 8, static_cast<uint32_t>(40 + 1024 + 256 + 60)); },
         ICONERR_NONE, 2, true},
        {"colour image short", [&](auto& b) { Put32(b, first + 8, static_cast<uint32_t>(40 + 1024 + 255)); },
         ICONERR_PIXELS_TRUNCATED, 1},
        {"colour table short", [&](auto& b) { Put32(b, first + 8, 100); }, ICONERR_PIXELS_TRUNCATED, 1},
        {"PNG with a bad CRC", [&](auto& b) { b[idat + 4 + 10] ^= 0x55; }, ICONERR_BAD_PNG, 1, true},
        {"PNG with a lying size", [&](auto& b) { Put32(b, second + 8, static_cast<uint32_t>(sound.png.size() / 2)); },
         ICONERR_BAD_PNG, 1, true},
        {"PNG without IEND", [&](auto& b) { Put32(b, second + 8, static_cast<uint32_t>(sound.png.size() - 12)); },
         ICONERR_BAD_PNG, 1, true},
        {"PNG claiming 100,000 pixels wide", [&](auto& b) { Put32(b, pngData + 16, 0xA0860100); }, ICONERR_BAD_SIZE,
         1, true},
        {"PNG claiming 16,384 x 16,384",
         [&](auto& b) { Put32(b, pngData + 16, 0x00400000), Put32(b, pngData + 20, 0x00400000); },
         ICONERR_OVER_BUDGET, 1, true},
        {"PNG signature only", [&](auto& b) { Put32(b, second + 8, 8); }, ICONERR_BAD_PNG, 1, true},
        {"every entry broken", [&](auto& b) { Put32(b, first + 8, 0), Put16(b, pngData + 12, 0); },
         ICONERR_ENTRY_TOO_SHORT, 0},
    };
    std::vector<HOSTILEICON> icons;
    for (const CASE& c : cases) {
        // A fresh copy for each case, as the offsets above hold only for the unchanged file.
        std::vector<unsigned char> file = sound.file;
        c.change(file);
        icons.push_back({c.what, file, c.error, c.entries, c.drawnAsSystem});
    }
    return icons;
}
