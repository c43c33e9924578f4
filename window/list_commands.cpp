// window/list_commands.cpp
#include "window/list_commands.h"

#include <commdlg.h>

#include <cstdio>
#include <cwchar>
#include <new>
#include <utility>

#include "document/display_title.h"
#include "document/icon_document.h"
#include "imaging/bitmap_utils.h"
#include "model/win32_holders.h"
#include "resources/resource.h"
#include "window/dialog_document.h"

namespace {

LRESULT ListMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam = 0)
{
    return SendDlgItemMessageW(dialog, IDC_IMAGELIST, message, wParam, lParam);
}

// A list box paints itself at every change, a round trip to the display each
// time; while one of these lives it waits, and is drawn once afterwards.
struct ScopedListRedrawPause {
    HWND list;
    explicit ScopedListRedrawPause(HWND dialog) : list(GetDlgItem(dialog, IDC_IMAGELIST))
    {
        SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    }
    ~ScopedListRedrawPause()
    {
        SendMessageW(list, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(list, nullptr, TRUE);
    }
    ScopedListRedrawPause(const ScopedListRedrawPause&) = delete;
    ScopedListRedrawPause& operator=(const ScopedListRedrawPause&) = delete;
};

// Puts an item's title into the list box at `index`; a list box out of memory
// can't stay in step with the list.
void InsertListEntry(HWND dialog, size_t index)
{
    const LRESULT at = ListMessage(dialog, LB_INSERTSTRING, index,
                                   reinterpret_cast<LPARAM>(DialogDocument(dialog).items[index].title.c_str()));
    if (at == LB_ERR || at == LB_ERRSPACE) throw std::bad_alloc();
}

// Exchanges the items at `upper` and upper + 1 and selects `selected`.
void ExchangeItems(HWND dialog, size_t upper, size_t selected)
{
    SwapImageItems(DialogDocument(dialog), upper, upper + 1);
    ScopedListRedrawPause pause(dialog);
    ListMessage(dialog, LB_DELETESTRING, upper + 1);
    ListMessage(dialog, LB_DELETESTRING, upper);
    InsertListEntry(dialog, upper);
    InsertListEntry(dialog, upper + 1);
    ListMessage(dialog, LB_SETCURSEL, selected);
}

}  // namespace

int GetSelectedItemIndex(HWND dialog)
{
    const LRESULT index = ListMessage(dialog, LB_GETCURSEL, 0);
    // The list box and the list hold the same items; an index outside the list counts as none.
    return index >= 0 && static_cast<size_t>(index) < DialogDocument(dialog).items.size() ? static_cast<int>(index)
                                                                                              : -1;
}

void ShowAppendedItems(HWND dialog)
{
    ICONDOCUMENT& document = DialogDocument(dialog);
    const LRESULT shown = ListMessage(dialog, LB_GETCOUNT, 0);
    if (shown < 0 || static_cast<size_t>(shown) >= document.items.size()) return;
    ScopedListRedrawPause pause(dialog);
    for (size_t index = static_cast<size_t>(shown); index < document.items.size(); ++index) {
        const LRESULT at =
            ListMessage(dialog, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(document.items[index].title.c_str()));
        if (at == LB_ERR || at == LB_ERRSPACE) {
            // What the list box can't show leaves the list again.
            while (document.items.size() > index) RemoveImageItem(document, document.items.size() - 1);
            if (index > 0) ListMessage(dialog, LB_SETCURSEL, index - 1);
            throw std::bad_alloc();
        }
    }
    ListMessage(dialog, LB_SETCURSEL, document.items.size() - 1);
}

void InsertItems(HWND dialog, size_t index, std::vector<ICONITEM>& items)
{
    ICONDOCUMENT& document = DialogDocument(dialog);
    if (index > document.items.size()) index = document.items.size();
    ScopedListRedrawPause pause(dialog);
    size_t inserted = 0;
    auto takeBack = [&] {
        for (; inserted > 0; --inserted) ListMessage(dialog, LB_DELETESTRING, index);
    };
    for (; inserted < items.size(); ++inserted) {
        const LRESULT at = ListMessage(dialog, LB_INSERTSTRING, index + inserted,
                                       reinterpret_cast<LPARAM>(items[inserted].title.c_str()));
        if (at == LB_ERR || at == LB_ERRSPACE) {
            takeBack();
            throw std::bad_alloc();
        }
    }
    try {
        InsertImageItems(document, index, items);
    } catch (const std::bad_alloc&) {
        takeBack();
        throw;
    }
}

void DeleteSelectedItem(HWND dialog)
{
    const int selection = GetSelectedItemIndex(dialog);
    if (selection < 0) return;
    ScopedListRedrawPause pause(dialog);
    ListMessage(dialog, LB_DELETESTRING, selection);
    RemoveImageItem(DialogDocument(dialog), static_cast<size_t>(selection));
    // The item that took its place, else the one before it.
    if (ListMessage(dialog, LB_SETCURSEL, selection) == LB_ERR) ListMessage(dialog, LB_SETCURSEL, selection - 1);
}

void MoveItemUp(HWND dialog)
{
    const int selection = GetSelectedItemIndex(dialog);
    if (selection <= 0) return;
    ExchangeItems(dialog, static_cast<size_t>(selection - 1), static_cast<size_t>(selection - 1));
}

void MoveItemDown(HWND dialog)
{
    const int selection = GetSelectedItemIndex(dialog);
    if (selection < 0 || static_cast<size_t>(selection) + 1 >= DialogDocument(dialog).items.size()) return;
    ExchangeItems(dialog, static_cast<size_t>(selection), static_cast<size_t>(selection + 1));
}

void ClearImageList(HWND dialog)
{
    ListMessage(dialog, LB_RESETCONTENT, 0);
    ClearImageItems(DialogDocument(dialog));
}
