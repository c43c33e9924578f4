// imaging/dib_header.cpp
#include "imaging/dib_header.h"

#include <windows.h>

// Reads both kinds of DIB header into one DIBHEADER, choosing the layout by the size field, and
// derives the colour table length from the result.
bool ReadDibHeader(BYTESPAN bytes, DIBHEADER* header)
{
    uint32_t size = 0;
    // The whole declared size must be present, so the fixed offsets read below stay inside the
    // bytes.
    if (!ReadU32(bytes, 0, &size) || !SpanHolds(bytes.size, 0, size)) return false;
    const unsigned char* p = bytes.bytes;
    DIBHEADER read = {};
    read.size = size;
    if (size == kCoreHeaderSize) {
        read.width = GetU16(p + 4);
        read.height = GetU16(p + 6);
        read.planes = GetU16(p + 8);
        read.bitCount = GetU16(p + 10);
        read.compression = BI_RGB;
        read.colorSize = 3;
    } else if (size >= kInfoHeaderSize) {
        // The signed cast keeps a top-down height negative: 0xFFFFFFF6 becomes -10.
        read.width = static_cast<int32_t>(GetU32(p + 4));
        read.height = static_cast<int32_t>(GetU32(p + 8));
        read.planes = GetU16(p + 12);
        read.bitCount = GetU16(p + 14);
        read.compression = GetU32(p + 16);
        read.sizeImage = GetU32(p + 20);
        read.colorsUsed = GetU32(p + 32);
        read.colorSize = 4;
    } else {
        return false;
    }
    *header = read;
    return true;
}

uint32_t DibColorCount(const DIBHEADER& header)
{
    if (header.colorsUsed) return header.colorsUsed;
    // 4 bits give 1 << 4 = 16 entries; 24 bits give none.
    return header.bitCount <= 8 ? 1u << header.bitCount : 0;
}
