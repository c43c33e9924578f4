// imaging/png_header.h - what a PNG file's first bytes say about it.
#pragma once

#include <cstddef>
#include <cstdint>

struct PNGHEADER {
    uint32_t width, height;
    uint8_t bitDepth, colorType;
};

// True when the bytes begin with the eight bytes every PNG file begins with.
bool HasPngSignature(const unsigned char* bytes, size_t size);

// True when the bytes begin with the PNG signature and an IHDR chunk; fills
// `header` from it. Nothing else of the file is looked at.
bool ReadPngHeader(const unsigned char* bytes, size_t size, PNGHEADER* header);
