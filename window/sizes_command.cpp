// window/sizes_command.cpp
#include "window/sizes_command.h"

#include <vector>

#include "document/icon_document.h"
#include "document/sized_items.h"
#include "icon/sized_images.h"
#include "imaging/bitmap_utils.h"
#include "resources/resource.h"
#include "window/dialog_document.h"
#include "window/list_commands.h"
#include "window/sizes_dialog.h"

namespace {

// Whether the item can be read for its mode at all, before the user picks
// anything. A missing mask is shown where it is missing, as for Create.
BOOL CheckSource(HWND dialog, const ICONITEM& item, COLORREF customColor)
{
    if (item.mode == MODE_ALPHAMASK && !item.mask) {
        SetFocus(GetDlgItem(dialog, IDC_MASKBROWSE));
        SetLastError(static_cast<DWORD>(-IDS_ERR_NOALPHAMASK));
        return FALSE;
    }
    return MakeSizedImages(item, customColor, nullptr, 0, nullptr);
}

}  // namespace

BOOL MakeStandardSizes(HWND dialog)
{
    const int selection = GetSelectedItemIndex(dialog);
    if (selection < 0) return TRUE;
    const size_t index = static_cast<size_t>(selection);
    ICONDOCUMENT& document = DialogDocument(dialog);
    if (!CheckSource(dialog, document.items[index], document.customColor)) return FALSE;
    const HBITMAP sourceImage = document.items[index].image;

    BITMAP info = {};
    GetObjectW(sourceImage, sizeof info, &info);
    SIZESCHOICE choice;
    choice.longerSide = info.bmWidth > info.bmHeight ? info.bmWidth : info.bmHeight;
    if (choice.longerSide < kStandardSides[0]) {
        SetLastError(static_cast<DWORD>(-IDS_ERR_SIZESTOOSMALL));
        return FALSE;
    }
    SetLastError(0);
    const INT_PTR answer = ChooseSizes(dialog, choice);
    if (answer == -1) {
        if (GetLastError() == 0) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    // The main window is disabled while the dialog shows; should the list have
    // changed all the same, the choice no longer applies.
    if (answer != IDOK || index >= document.items.size() || document.items[index].image != sourceImage) return TRUE;

    std::vector<int> sides;
    for (size_t i = kStandardSideCount; i-- > 0;)
        if (choice.checked[i]) sides.push_back(kStandardSides[i]);
    if (sides.empty()) return TRUE;

    std::vector<ICONITEM> items;
    if (!MakeSizedItems(document.items[index], document.customColor, sides, items, document.previewSide)) return FALSE;
    try {
        InsertItems(dialog, index, items);
    } catch (...) {
        DeleteItemsBitmaps(items);
        throw;
    }

    const size_t source = index + sides.size();
    if (choice.deleteSource) {
        SendDlgItemMessageW(dialog, IDC_IMAGELIST, LB_DELETESTRING, source, 0);
        RemoveImageItem(document, source);
    }
    SendDlgItemMessageW(dialog, IDC_IMAGELIST, LB_SETCURSEL, source - 1, 0);
    return TRUE;
}
