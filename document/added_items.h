// document/added_items.h - the items an added file becomes, made without a window:
// the window's Add and the command line both make them here, by the add rules.
#pragma once

#include <windows.h>

#include <string>

#include "document/icon_document.h"
#include "model/icon_item.h"

// An item for an image read from a BMP or a PNG file, titled by the file, with
// its first settings by the add rules and its preview. The item takes the
// bitmap over; when this throws std::bad_alloc the bitmap is deleted. A PNG
// item keeps the `size` bytes it was decoded from (none when they can't be copied).
// The preview is `previewSide` pixels square.
void MakeImageItem(LPCWSTR path, HBITMAP image, ITEMSOURCE source, const unsigned char* png, size_t size,
                   ICONITEM& item, int previewSide = kPreviewSide);

// The depth an item's information shows: a kept entry's own, as its title gives
// it (32 for a PNG entry's RGBA), else its image's bits per pixel.
int ItemBitCount(const ICONITEM& item);
