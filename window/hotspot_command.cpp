// window/hotspot_command.cpp
#include "window/hotspot_command.h"

#include <vector>

#include "document/item_preview.h"
#include "document/item_settings.h"
#include "window/dialog_document.h"
#include "window/hotspot_dialog.h"
#include "window/list_commands.h"

// Runs the hot spot dialog on a copy of the item's hot spot and its rendered pixels, and writes
// the result to the document only after OK, so a cancelled dialog leaves the item as it was.
BOOL SetSelectedItemHotspot(HWND dialog)
{
    const int index = GetSelectedItemIndex(dialog);
    if (index < 0) return TRUE;
    ICONDOCUMENT& document = DialogDocument(dialog);
    const ICONITEM& item = document.items[static_cast<size_t>(index)];
    // The cross is placed on the item as its entry will look.
    std::vector<uint32_t> pixels;
    HOTSPOTCHOICE choice;
    if (!ReadItemLook(item, document.customColor, pixels, choice.width, choice.height)) return FALSE;
    // The choice only points to the pixels, so the vector must live until the dialog has closed.
    choice.pixels = &pixels;
    choice.x = item.hotspotX;
    choice.y = item.hotspotY;
    const INT_PTR answer = ChooseHotspot(dialog, choice);
    if (answer == -1) return FALSE;
    if (answer == IDOK) SetDocumentItemHotspot(document, static_cast<size_t>(index), choice.x, choice.y);
    return TRUE;
}
