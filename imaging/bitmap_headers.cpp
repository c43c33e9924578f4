// imaging/bitmap_headers.cpp
#include "imaging/bitmap_utils.h"

int GetColorTableCount(const BITMAPINFOHEADER* header)
{
    if (header->biClrUsed != 0) return static_cast<int>(header->biClrUsed);
    switch (header->biBitCount) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

int GetRowStride(const BITMAPINFOHEADER* header)
{
    // In 64 bits, so that no width can overflow on the way.
    const long long bits = static_cast<long long>(header->biBitCount) * header->biWidth;
    return static_cast<int>((bits + 31) / 32 * 4);
}
