// imaging/png_compress.h - a PNG's image data at its smallest: the scanlines
// filtered by several strategies and deflated by libdeflate at its strongest.
#pragma once

#include <cstddef>
#include <vector>

// Pixels of 8-bit samples, top row first, each row `width * channels` bytes
// in PNG's own order (grey, grey and alpha, RGB or RGBA: 1 to 4 channels).
struct PNGPIXELS {
    const unsigned char* samples;
    int width;
    int height;
    int channels;
};

// Replaces *zlib with the zlib stream of the pixels' filtered scanlines, the
// contents of a non-interlaced PNG's IDAT chunks: the smallest of each fixed
// filter and of several per-row choices. Throws std::bad_alloc when memory
// runs out; there is no other failure.
void CompressPngScanlines(const PNGPIXELS& pixels, std::vector<unsigned char>* zlib);
