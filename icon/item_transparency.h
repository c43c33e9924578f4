// icon/item_transparency.h - what an item's mode makes transparent: the one
// rule that the entry builders and the sizes' source both follow.
#pragma once

#include <windows.h>

#include <cstdint>

#include "model/icon_item.h"

// The colour key of an item in mode 108 or 109: the colour of corner 0-3 for
// 108, else `color` (the chosen row's, or the document's custom colour).
struct ITEMCOLORKEY {
    int corner;  // -1 for a chosen colour
    COLORREF color;  // CLR_INVALID for a corner
};
ITEMCOLORKEY ItemColorKey(const ICONITEM& item, COLORREF customColor);

// The alpha a mask pixel (blue, green, red) gives: the mean of its colours, so
// that black is transparent and white opaque.
inline uint32_t MaskAlpha(uint32_t maskPixel)
{
    return ((maskPixel >> 16 & 0xFF) + (maskPixel >> 8 & 0xFF) + (maskPixel & 0xFF)) / 3;
}
