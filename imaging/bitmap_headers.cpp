// imaging/bitmap_headers.cpp
#include "imaging/bitmap_utils.h"

// Builds headers for uncompressed DIBs and counts the colour table entries a header implies.
BITMAPINFOHEADER MakeInfoHeader(int width, int height, int bitCount)
{
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = static_cast<WORD>(bitCount);
    header.biCompression = BI_RGB;
    return header;
}

// A nonzero biClrUsed wins over the depth: 8 bits with 16 colours used gives 16, with 0 gives 256.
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
