// app/alpha_mask.h - choosing the alpha mask image of the selected item.
#pragma once

#include <windows.h>

#include "model/list_item.h"

// Asks for a BMP or PNG file and keeps it as the selected item's mask when it
// has the image's size. A refused file, or a cancel, keeps the old mask.
// The dialog shows the mask's name when it refreshes its controls.
void ChooseAlphaMask(HWND dialog);

// Reads the BMP or PNG file at `path` as the item's mask, in place of the old
// one. FALSE, with the item as it was, with the readers' last error, or with
// -IDS_ERR_MASKSIZE when the mask's size is not the image's.
BOOL ReadItemMask(LISTITEM& item, LPCWSTR path);
