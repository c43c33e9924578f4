// document/sized_items.h - the items the sizes command makes from one item, made
// without a window: the window's sizes command and the command line's --sizes
// both make them here.
#pragma once

#include <windows.h>

#include <vector>

#include "model/icon_item.h"

// The items of the given sides (largest first, as the command inserts them)
// made from `source` by MakeSizedImages, each titled by the source's title and
// its size, with its preview. All or nothing: FALSE with the last error set
// and `items` empty. On success the caller owns the items' bitmaps.
BOOL MakeSizedItems(const ICONITEM& source, COLORREF customColor, const std::vector<int>& sides,
                    std::vector<ICONITEM>& items, int previewSide = kPreviewSide);
