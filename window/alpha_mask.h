// window/alpha_mask.h - choosing the alpha mask image of the selected item.
#pragma once

#include <windows.h>

#include "model/icon_item.h"

// Asks for a BMP or PNG file and keeps it as the selected item's mask when it
// has the image's size. A refused file, or a cancel, keeps the old mask.
// The dialog shows the mask's name when it refreshes its controls.
void ChooseAlphaMask(HWND dialog);
