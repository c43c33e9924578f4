// document/item_settings.h - the settings of a document's items, changed as
// the window's controls and the command line's options change them. Each
// keeps the previews of the items it changes in step.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "document/failure.h"
#include "document/icon_document.h"

// Gives item `index` a transparency mode; any mode but the alpha mask drops its mask.
void SetDocumentItemMode(ICONDOCUMENT& document, size_t index, int32_t mode);

// Makes the colour of corner 0-3 transparent (mode 108).
void SetDocumentItemCorner(ICONDOCUMENT& document, size_t index, int32_t corner);

// Makes the colour of a row of the colour table transparent (mode 109).
void SetDocumentItemColor(ICONDOCUMENT& document, size_t index, int32_t colorIndex);

// The colour of the table's "Custom..." row, which every item on that row shows.
void SetDocumentCustomColor(ICONDOCUMENT& document, COLORREF color);

// Whether the item is stored as PNG data; only the modes that can store it
// (111 and 113) take it.
void SetDocumentItemPng(ICONDOCUMENT& document, size_t index, bool png);

// Whether PNG bytes the item keeps as read (a PNG file's, an icon's PNG
// entry's) are written anew when that makes them smaller, with the same pixels.
void SetDocumentItemRecompress(ICONDOCUMENT& document, size_t index, bool recompress);

// Whether the item holds PNG bytes as they were read: an icon's PNG entry, or a PNG file's.
bool KeepsPngBytes(const ICONITEM& item);

// Reads the BMP or PNG file at `path` as the item's alpha mask, in place of the
// old one. FALSE, with the item as it was and the reason in `failure`: the
// file could not be read, or the mask's size is not the image's.
BOOL SetDocumentItemMask(ICONDOCUMENT& document, size_t index, LPCWSTR path, FAILURE* failure);

// Gives the item the hot spot (x, y), in its image's pixels from the top left.
// FALSE, with the item unchanged, when the point lies outside the image.
BOOL SetDocumentItemHotspot(ICONDOCUMENT& document, size_t index, int32_t x, int32_t y);
