// icon/byte_writer.h - little-endian numbers appended to a byte vector.
#pragma once

#include <cstdint>
#include <vector>

// Appends numbers lowest byte first, each width built from the narrower one; calls chain, and
// U32(0x01020304) appends 04 03 02 01.
struct BYTEWRITER {
    std::vector<unsigned char> bytes;

    BYTEWRITER& U8(uint32_t v)
    {
        bytes.push_back(static_cast<unsigned char>(v));
        return *this;
    }
    BYTEWRITER& U16(uint32_t v) { return U8(v & 0xFF).U8(v >> 8 & 0xFF); }
    BYTEWRITER& U32(uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
};
