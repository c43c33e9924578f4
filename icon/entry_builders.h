// icon/entry_builders.h - turning an image into an icon entry. Every builder
// reads the image without changing it, returns FALSE with the last error set
// on failure, and then leaves the entry without pixel blocks.
#pragma once

#include <windows.h>

#include "icon/icon_entry.h"
#include "model/data_stream.h"
#include "model/icon_item.h"

// The image as it is, opaque; 32-bit images lose their fourth byte.
BOOL BuildOpaqueEntry(BUILTENTRY& entry, HBITMAP image);

// Pixels of the key colour, or of the colour of corner 0-3 when `corner` is
// one, become transparent and black. A palette entry gets a black table
// entry for them where it has none: in a free slot, else at the next depth
// (1 -> 4, 4 -> 8 bits, a full 256-colour table -> 24 bits).
BOOL BuildColorKeyEntry(BUILTENTRY& entry, HBITMAP image, int corner, COLORREF key);

// 32-bit entries whose alpha is the mean of the mask's red, green and blue,
// or the image's own fourth byte; black mask pixels and alpha 0 are transparent.
BOOL BuildAlphaMaskEntry(BUILTENTRY& entry, HBITMAP image, HBITMAP mask);
BOOL BuildAlphaChannelEntry(BUILTENTRY& entry, HBITMAP image);

// PNG entries: the image encoded as 8-bit RGBA (with its own alpha, or opaque
// below 32 bits), or the item's PNG file when it already is such a PNG.
BOOL BuildAlphaPngEntry(BUILTENTRY& entry, HBITMAP image);
BOOL BuildOpaquePngEntry(BUILTENTRY& entry, HBITMAP image);
BOOL BuildStoredPngEntry(BUILTENTRY& entry, HBITMAP image, const DataStream& file);

// The entry an item was read from, with its record, as it was stored.
BOOL BuildKeptEntry(BUILTENTRY& entry, const DataStream& bytes, const ENTRYRECORD& record);

// The PNG bytes a built entry keeps as read (a kept entry's, a stored PNG
// file's) written anew by the PNG writer when that makes them smaller with the
// same pixels; bytes it can't write anew stay as they are. Throws
// std::bad_alloc when memory runs out.
void RecompressKeptPng(BUILTENTRY& entry);
