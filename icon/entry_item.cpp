// icon/entry_item.cpp
#include "icon/entry_item.h"

#include <utility>

#include "imaging/bitmap_utils.h"
#include "model/win32_holders.h"

BOOL MakeEntryItem(ICONENTRY& entry, ICONITEM& item, int previewSide)
{
    ScopedGdiObject<HBITMAP> preview(CreatePreview(entry.image, previewSide, previewSide));
    if (!preview.handle) return FALSE;

    // Nothing below can fail: the moves and copies of plain fields don't allocate.
    item.image = entry.image;
    item.preview = preview.Release();
    item.mode = MODE_ALPHA;
    // Assigned, not merged: flags the caller set on the item earlier are lost.
    item.flags = ITEM_HAS_ENTRY | (entry.png ? ITEM_EMBED_PNG : 0u);
    item.entryData = std::move(entry.bytes);
    item.entryRecord = entry.record;
    // Must follow the mode and flags above: SettingsAsRead compares this copy with the item's
    // current settings, and a later difference stops KeptEntry from reusing entryData.
    item.entrySettings = {item.mode, item.corner, item.colorIndex, item.flags & ITEM_EMBED_PNG};
    item.hotspotX = entry.hotspotX;
    item.hotspotY = entry.hotspotY;
    // Both held the same bitmap handle until here; now only the item does.
    entry.image = nullptr;
    SetLastError(0);
    return TRUE;
}
