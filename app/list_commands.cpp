// app/list_commands.cpp
#include "app/list_commands.h"

#include <commdlg.h>

#include <cstdio>
#include <cwchar>
#include <new>
#include <utility>

#include "app/added_items.h"
#include "app/resources/resource.h"
#include "app/string_box.h"
#include "icon/entry_item.h"
#include "imaging/bitmap_utils.h"
#include "model/image_list.h"
#include "model/win32_holders.h"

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
                                   reinterpret_cast<LPARAM>(imageList[index].title.c_str()));
    if (at == LB_ERR || at == LB_ERRSPACE) throw std::bad_alloc();
}

// Appends the item, whose bitmaps the list then owns, and selects it. When it
// fails the item's bitmaps are deleted; the list box out of memory takes the
// item out again.
void AppendAndSelect(HWND dialog, LISTITEM&& item)
{
    ScopedGdiObject<HBITMAP> ownedImage(item.image), ownedPreview(item.preview);
    AppendImageItem(std::move(item));
    ownedImage.Release();
    ownedPreview.Release();
    ScopedListRedrawPause pause(dialog);
    const LRESULT index =
        ListMessage(dialog, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(imageList.back().title.c_str()));
    if (index == LB_ERR || index == LB_ERRSPACE) {
        RemoveImageItem(imageList.size() - 1);
        throw std::bad_alloc();
    }
    ListMessage(dialog, LB_SETCURSEL, index);
}

void AddItem(HWND dialog, LPCWSTR path, HBITMAP image, ITEMSOURCE source, const unsigned char* png, size_t size)
{
    LISTITEM item;
    MakeImageItem(path, image, source, png, size, item);
    AppendAndSelect(dialog, std::move(item));
}

// Exchanges the items at `upper` and upper + 1 and selects `selected`.
void ExchangeItems(HWND dialog, size_t upper, size_t selected)
{
    SwapImageItems(upper, upper + 1);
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
    return index >= 0 && static_cast<size_t>(index) < imageList.size() ? static_cast<int>(index) : -1;
}

std::wstring GetDisplayTitle(LPCWSTR path)
{
    // GetFileTitleW answers a buffer that is too small with the size it needs
    // and leaves the buffer as it was.
    std::wstring title(MAX_PATH, L'\0');
    short result = GetFileTitleW(path, &title[0], static_cast<WORD>(title.size()));
    if (result > 0) {
        title.assign(static_cast<size_t>(result) + 1, L'\0');
        result = GetFileTitleW(path, &title[0], static_cast<WORD>(title.size()));
    }
    if (result == 0) {
        title.resize(std::wcslen(title.c_str()));
        return title;
    }
    // The system refuses names with brackets in them; such a name is shown as
    // it stands after its folder.
    const std::wstring whole(path);
    const std::wstring name = whole.substr(whole.find_last_of(L"\\/:") + 1);
    return name.empty() ? whole : name;
}

void AddBitmapItem(HWND dialog, LPCWSTR path, HBITMAP image) { AddItem(dialog, path, image, SOURCE_BMP, nullptr, 0); }
void AddPngItem(HWND dialog, LPCWSTR path, HBITMAP image, const unsigned char* png, size_t size)
{
    AddItem(dialog, path, image, SOURCE_PNG, png, size);
}

void AddEntryItems(HWND dialog, LPCWSTR path, ICONENTRIES& icon)
{
    const std::wstring fileTitle = GetDisplayTitle(path);
    for (ICONENTRY& entry : icon.entries) {
        LISTITEM item;
        item.title = EntryTitle(fileTitle, entry);
        if (!MakeEntryItem(entry, item)) throw std::bad_alloc();  // no preview: GDI or memory ran out
        AppendAndSelect(dialog, std::move(item));
    }
}

void InsertItems(HWND dialog, size_t index, std::vector<LISTITEM>& items)
{
    if (index > imageList.size()) index = imageList.size();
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
        InsertImageItems(index, items);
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
    RemoveImageItem(static_cast<size_t>(selection));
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
    if (selection < 0 || static_cast<size_t>(selection) + 1 >= imageList.size()) return;
    ExchangeItems(dialog, static_cast<size_t>(selection), static_cast<size_t>(selection + 1));
}

void ClearImageList(HWND dialog)
{
    ListMessage(dialog, LB_RESETCONTENT, 0);
    ClearImageItems();
}
