// document/item_preview.h - an item's preview as its icon entry will look.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "document/icon_document.h"
#include "model/icon_item.h"

// A `side` pixels square picture of the item: its image with the transparency
// its mode gives it (a key colour, a mask; mode 113 ignores alpha), keeping
// its aspect ratio, centred over the checkerboard (`customColor` is the colour
// of row 16). Null with the last error set.
HBITMAP CreateItemPreview(const ICONITEM& item, COLORREF customColor, int side);

// The item as its entry will look, at its own size: `width` x `height` pixels,
// rows from the top, each pixel 0xAARRGGBB with straight alpha. FALSE with the
// last error set.
BOOL ReadItemLook(const ICONITEM& item, COLORREF customColor, std::vector<uint32_t>& pixels, int& width, int& height);

// Makes the item's preview again, `side` pixels square, after its settings
// changed; when a new one can't be made the old one stays.
void UpdateItemPreview(ICONITEM& item, COLORREF customColor, int side);

// Makes the document's previews `side` pixels square from now on, and those
// its items have again at that side (the window's frame for them grew or
// shrank). An item whose new preview can't be made keeps its old one.
void SetDocumentPreviewSide(ICONDOCUMENT& document, int side);
