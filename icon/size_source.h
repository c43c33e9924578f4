// icon/size_source.h - an item's picture as the sizes command shrinks it:
// 32-bit straight-alpha rows whose alpha is the transparency the item's mode
// gives it when an entry is built (icon/entry_builders.h).
#pragma once

#include <windows.h>

#include <cstdint>

#include "icon/entry_canvas.h"
#include "model/icon_item.h"

// Read with OpenSizeSource, then a row at a time with SizeSourceRow.
struct SIZESOURCE {
    int width = 0, height = 0;
    bool opaque = false;  // mode 113: every alpha is 255

    SIZESOURCE() = default;
    ~SIZESOURCE();
    SIZESOURCE(const SIZESOURCE&) = delete;
    SIZESOURCE& operator=(const SIZESOURCE&) = delete;

    int32_t mode = 0;
    uint32_t key = 0;           // modes 108 and 109: the pixel value made transparent
    bool ownAlpha = false;      // modes 108 and 109: a 32-bit image with alpha keeps it elsewhere
    COLORPIXELS colors, mask;
    uint32_t* rowBuffer = nullptr;  // the formed row, for every mode but 111
};

// Reads the item's image (and mask) for its mode, by the rules of
// icon/item_transparency.h (`customColor` is row 16's colour):
// - 108, 109: the key colour (a corner's colour, or the chosen colour) gets
//   alpha 0, other pixels 255, or their own alpha in a 32-bit image that has one;
// - 110: alpha is the mean of the mask's red, green and blue (black is 0);
//   a mask of another size fails with ERROR_INVALID_DATA;
// - 111: the image's own alpha; an image of fewer than 32 bits fails with
//   -IDS_ERR_BADALPHA, as when its entry is built;
// - 113: alpha 255.
// Any other mode fails with ERROR_INVALID_DATA. FALSE with the last error set.
BOOL OpenSizeSource(const ICONITEM& item, COLORREF customColor, SIZESOURCE& source);

// Bottom-up row `row` (0 is the bottom) as blue, green, red and straight alpha;
// valid until the next call.
const uint32_t* SizeSourceRow(SIZESOURCE& source, int row);
