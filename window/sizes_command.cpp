// window/sizes_command.cpp
#include "window/sizes_command.h"

#include <vector>

#include "document/icon_document.h"
#include "document/sized_items.h"
#include "icon/sized_images.h"
#include "imaging/bitmap_utils.h"
#include "resources/resource.h"
#include "window/dialog_document.h"
#include "window/error_boxes.h"
#include "window/list_commands.h"
#include "window/sizes_dialog.h"

// Turns the selected item into a set of standard sizes. It first checks that the item can be
// converted, then asks for the sizes, builds all the new items apart from the list, and only then
// inserts them and perhaps removes the source. Because the list changes last, a failure before
// that point leaves it as it was.
BOOL MakeStandardSizes(HWND dialog)
{
    const int selection = GetSelectedItemIndex(dialog);
    if (selection < 0) return TRUE;
    const size_t index = static_cast<size_t>(selection);
    ICONDOCUMENT& document = DialogDocument(dialog);
    const ICONITEM& selected = document.items[index];
    // Checked before the user picks anything. A missing mask is shown where it
    // is missing, and named by the item's title, as for Create.
    if (selected.mode == MODE_ALPHAMASK && !selected.mask) {
        SetFocus(GetDlgItem(dialog, IDC_MASKBROWSE));
        ShowFailure(dialog, ItemFailure(selected.title, static_cast<DWORD>(-IDS_ERR_NOALPHAMASK)));
        return TRUE;
    }
    // No sizes and no output are passed: only success or failure matters here, before the user is
    // asked.
    if (!MakeSizedImages(selected, document.customColor, nullptr, 0, nullptr)) return FALSE;
    // Kept to recognise the same item after the dialog closes.
    const HBITMAP sourceImage = selected.image;

    BITMAP info = {};
    GetObjectW(sourceImage, sizeof info, &info);
    SIZESCHOICE choice;
    choice.longerSide = info.bmWidth > info.bmHeight ? info.bmWidth : info.bmHeight;
    if (choice.longerSide < kStandardSides[0]) {
        ShowFailure(dialog, ItemFailure(selected.title, static_cast<DWORD>(-IDS_ERR_SIZESTOOSMALL)));
        return TRUE;
    }
    // Cleared so that an older error isn't reported as the dialog's; if none is set, one is
    // supplied, since FALSE promises a last error.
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
    // Walks the table backwards, so the largest side comes first.
    for (size_t i = kStandardSideCount; i-- > 0;)
        if (choice.checked[i]) sides.push_back(kStandardSides[i]);
    if (sides.empty()) return TRUE;

    std::vector<ICONITEM> items;
    if (!MakeSizedItems(document.items[index], document.customColor, sides, items, document.previewSide)) return FALSE;
    try {
        InsertItems(dialog, index, items);
    } catch (...) {
        // The new bitmaps are plain handles that the vector doesn't free.
        DeleteItemsBitmaps(items);
        throw;
    }

    // With the item at 2 and three sizes, the new items take 2 to 4 and the source moves to 5. Row
    // 4 is then the last new one, whether or not the source goes.
    const size_t source = index + sides.size();
    if (choice.deleteSource) {
        SendDlgItemMessageW(dialog, IDC_IMAGELIST, LB_DELETESTRING, source, 0);
        RemoveImageItem(document, source);
    }
    SendDlgItemMessageW(dialog, IDC_IMAGELIST, LB_SETCURSEL, source - 1, 0);
    return TRUE;
}
