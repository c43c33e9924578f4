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
