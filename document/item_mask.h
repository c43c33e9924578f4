// document/item_mask.h - an item's alpha mask image, read from its file.
#pragma once

#include <windows.h>

#include "document/failure.h"
#include "model/icon_item.h"

// Reads the BMP or PNG file at `path` as the item's mask, in place of the old
// one. FALSE, with the item as it was and the reason in `failure`: the file
// could not be read, or the mask's size is not the image's.
BOOL ReadItemMask(ICONITEM& item, LPCWSTR path, FAILURE* failure);
