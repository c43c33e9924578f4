// icon/sized_images.h - the images of the sizes command: an item's picture
// shrunk to square sizes by exact area averages (imaging/area_resample.h).
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "model/icon_item.h"

// The sizes Windows asks an application icon for, and the least set of them.
constexpr int kStandardSides[] = {16, 20, 24, 30, 32, 36, 40, 48, 60, 64, 72, 80, 96, 256};
constexpr int kMinimalSides[] = {16, 24, 32, 48, 256};

// One new item's image and the settings its item takes.
struct SIZEDIMAGE {
    int side = 0;
    HBITMAP image = nullptr;  // a new bottom-up DIB section of side x side; the caller deletes it
    int32_t mode = 0;         // MODE_ALPHA: 32 bits, straight alpha; MODE_OPAQUE: 24 bits
    uint32_t flags = 0;       // ITEM_EMBED_PNG at 256 x 256, else 0
    int32_t hotspotX = 0, hotspotY = 0;  // the item's hot spot in the new image: scaled, rounded, inside it
};

// Makes images[i] of sides[i] x sides[i] from the item's image with the
// transparency its mode gives it (icon/size_source.h; `customColor` is the
// colour of row 16). A square item of mode
// 113 gives 24-bit opaque images (MODE_OPAQUE); every other item gives 32-bit
// images with straight alpha (MODE_ALPHA). An item that isn't square is
// fitted inside the square with its aspect ratio, to whole pixels, centred
// (an odd pixel left over goes to the right and the bottom), and the rest is
// transparent. A side of less than 1 or more than the image's longer side
// fails with ERROR_INVALID_PARAMETER (nothing is enlarged).
//
// All or nothing: on failure every images[i] is empty, nothing stays
// allocated and the last error is set; out of memory is
// ERROR_NOT_ENOUGH_MEMORY (nothing is thrown). The item is not changed.
BOOL MakeSizedImages(const ICONITEM& item, COLORREF customColor, const int* sides, size_t count, SIZEDIMAGE* images);
