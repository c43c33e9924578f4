// tests/support/hand_icons.h - icons made by hand, byte by byte: entries of
// any depth and header, files of any records, and hostile icons broken in
// every way the reader must survive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "icon/icon_reader.h"

struct RECORD {
    uint8_t width, height, colorCount, reserved;
    uint16_t planes, bitCount;
};

// An icon (type 1) or cursor (type 2) file of the entries, in order; records
// default to the entries' sizes where they can tell.
std::vector<unsigned char> MakeIconFile(const std::vector<std::vector<unsigned char>>& entries, uint16_t type = 1,
                                        const std::vector<RECORD>& records = {});

struct HANDENTRY {
    int width, height, bits;
    bool alpha = false;      // a 32-bit entry with varied alpha, else its fourth byte is 0
    bool core = false;       // a 12-byte header
    uint32_t clrUsed = 0;
    bool withMask = true;
};

// A bitmap entry of random colours, palette indexes, alpha, AND bits and row padding.
std::vector<unsigned char> MakeBitmapEntry(const HANDENTRY& e);

void Put32(std::vector<unsigned char>& b, size_t at, uint32_t v);
void Put16(std::vector<unsigned char>& b, size_t at, uint32_t v);

// A sound icon of two entries to break: a 16 x 16 8-bit bitmap and a PNG.
struct SOUNDICON {
    std::vector<unsigned char> bitmap, png, file;
    SOUNDICON();
    // Offsets of the two entries' data and of their records' fields.
    static constexpr size_t kFirstRecord = 6, kSecondRecord = 22, kFirstData = 38;
    size_t SecondData() const { return kFirstData + bitmap.size(); }
};

// The sound icon broken in one way, and what reading it must give.
struct HOSTILEICON {
    const char* what;
    std::vector<unsigned char> file;
    ICONERROR error;             // the file's error, or the first refused entry's
    size_t entries;              // entries read
    bool drawnAsSystem;          // the bitmap entry is read and compared with the system's drawing
};
std::vector<HOSTILEICON> HostileIcons();
