// imaging/dib_header.h - the header a DIB begins with, in a BMP file after its
// file header and in an icon's bitmap entry: a 12-byte core header or an info
// header of 40 bytes or more.
#pragma once

#include <cstdint>

#include "model/byte_reader.h"

constexpr uint32_t kCoreHeaderSize = 12;  // BITMAPCOREHEADER
constexpr uint32_t kInfoHeaderSize = 40;  // BITMAPINFOHEADER; longer headers begin with it

// What the header says. A core header has no fields past the bit count: they
// read as an uncompressed info header's would.
struct DIBHEADER {
    uint32_t size;              // kCoreHeaderSize, or kInfoHeaderSize or more
    int64_t width, height;      // a core header's are unsigned 16 bits, an info header's signed 32
    uint16_t planes, bitCount;
    uint32_t compression;       // BI_RGB for a core header
    uint32_t sizeImage;         // the pixel bytes the header declares; 0 for a core header
    uint32_t colorsUsed;        // 0 for a core header
    uint32_t colorSize;         // bytes of one colour table entry: 3 after a core header, else 4
};

// Reads the header at the start of `bytes`. False when its size is neither a
// core header's nor at least an info header's, or the header runs past the bytes.
bool ReadDibHeader(BYTESPAN bytes, DIBHEADER* header);

// The colour table entries the header calls for: its count of colours used,
// else a full table for a depth of 8 bits or less.
uint32_t DibColorCount(const DIBHEADER& header);
