// app/unsaved_list.cpp
#include "app/unsaved_list.h"

#include <cstdint>
#include <string>
#include <vector>

#include "app/modal_services.h"
#include "app/resources/resource.h"
#include "app/string_box.h"
#include "model/colors.h"
#include "model/image_list.h"

namespace {

// What of an item the icon depends on; the bitmaps by handle (with the title,
// so that a handle used again for another file's image still counts as new).
struct ITEMSTATE {
    std::wstring title;
    HBITMAP image, mask;
    int32_t mode, corner, colorIndex;
    COLORREF color;
    uint32_t embedPng;
    bool operator==(const ITEMSTATE& o) const
    {
        return title == o.title && image == o.image && mask == o.mask && mode == o.mode && corner == o.corner &&
               colorIndex == o.colorIndex && color == o.color && embedPng == o.embedPng;
    }
};

std::vector<ITEMSTATE> written;

std::vector<ITEMSTATE> ListState()
{
    std::vector<ITEMSTATE> state;
    state.reserve(imageList.size());
    for (const LISTITEM& item : imageList)
        state.push_back({item.title, item.image, item.mask, item.mode, item.corner, item.colorIndex,
                         item.mode == MODE_COLOR ? GetIndexColor(item.colorIndex) : 0, item.flags & ITEM_EMBED_PNG});
    return state;
}

}  // namespace

void MarkListWritten() { written = ListState(); }

bool ListHasUnsavedWork() { return !imageList.empty() && ListState() != written; }

bool ConfirmDiscardList(HWND dialog)
{
    if (!ListHasUnsavedWork()) return true;
    // The question carries the program's name, as the window does.
    const int length = GetWindowTextLengthW(dialog);
    std::wstring caption(static_cast<size_t>(length) + 1, L'\0');
    caption.resize(static_cast<size_t>(GetWindowTextW(dialog, &caption[0], length + 1)));
    return ShowMessageBox(dialog, LoadResourceText(IDS_ASK_DISCARDLIST).c_str(), caption.c_str(),
                          MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}
