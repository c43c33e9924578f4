// tests/support/reference_entries.h - bitmap entries built the slow way, one
// GetPixel and SetPixelV at a time through device contexts, as the reference
// that the program's builders must equal byte for byte.
#pragma once

#include <windows.h>

#include <vector>

struct REFERENCEENTRY {
    bool ok = false;
    BITMAPINFOHEADER header = {};  // height doubled, as written
    std::vector<RGBQUAD> colors;   // the colour table written
    std::vector<unsigned char> xorBits, andBits;
};

REFERENCEENTRY ReferenceOpaqueEntry(HBITMAP image);
// Keyed pixels become black by SetPixelV. A palette image whose colour table
// has no black is first copied to a depth with room for it (1 -> 4, 4 -> 8,
// 256 colours -> 24 bits), black after the image's own colours.
REFERENCEENTRY ReferenceColorKeyEntry(HBITMAP image, int corner, COLORREF key);
REFERENCEENTRY ReferenceAlphaMaskEntry(HBITMAP image, HBITMAP mask);
