// window/sizes_dialog.h - the dialog "生成标准尺寸": which standard sizes to make
// from an item, and whether the item goes afterwards.
#pragma once

#include <windows.h>

#include <cstddef>

#include "icon/sized_images.h"

constexpr size_t kStandardSideCount = sizeof kStandardSides / sizeof kStandardSides[0];

// In: the longer side of the source image; sizes above it can't be chosen.
// Out: checked[i] for kStandardSides[i], and the "删除原图像" box.
struct SIZESCHOICE {
    int longerSide = 0;
    bool checked[kStandardSideCount] = {};
    bool deleteSource = false;
};

// Shows the dialog owned by `owner`. IDOK with the choice filled in (at least
// one size checked), IDCANCEL, or -1 when the dialog couldn't be shown (the
// last error set).
INT_PTR ChooseSizes(HWND owner, SIZESCHOICE& choice);
