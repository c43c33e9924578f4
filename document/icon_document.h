// document/icon_document.h - the icon being made: its items, in the order of
// the icon file's entries, and the custom colour they share. The window holds
// one and the command line fills one; both change it through these operations
// and know no other list. None of them knows a window.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/icon_item.h"

// What of an item the icon depends on, as it was when the document was last
// written: its bitmaps by handle, with the title, so that a handle used again
// for another file's image still counts as new.
struct WRITTENITEM {
    std::wstring title;
    HBITMAP image, mask;
    int32_t mode, corner, colorIndex;
    COLORREF color;
    uint32_t embedPng;  // the item's ITEM_EMBED_PNG and ITEM_RECOMPRESS_PNG bits
    int32_t hotspotX, hotspotY;
    bool operator==(const WRITTENITEM& o) const
    {
        return title == o.title && image == o.image && mask == o.mask && mode == o.mode && corner == o.corner &&
               colorIndex == o.colorIndex && color == o.color && embedPng == o.embedPng &&
               hotspotX == o.hotspotX && hotspotY == o.hotspotY;
    }
};

struct ICONDOCUMENT {
    std::vector<ICONITEM> items;  // the document owns their bitmaps
    COLORREF customColor = RGB(0, 0, 0);  // "Custom...": every item on that row shares it
    std::vector<WRITTENITEM> written;  // the items as last written (or emptied)
    std::wstring writtenPath;  // the file Create last wrote them to; empty for a new list
    int previewSide = kPreviewSide;    // the side of the items' previews, in pixels

    ICONDOCUMENT() = default;
    ~ICONDOCUMENT();  // deletes the items' bitmaps
    ICONDOCUMENT(const ICONDOCUMENT&) = delete;
    ICONDOCUMENT& operator=(const ICONDOCUMENT&) = delete;
};

// Where a new item's image was read from; the first settings depend on it.
enum ITEMSOURCE { SOURCE_BMP, SOURCE_PNG };

// Gives a new item its first mode and flags from its image's description:
// 32-bit images take the alpha channel, 24-bit PNG images are opaque, and a
// 256 x 256 image in either of those modes is stored as PNG data.
void ApplyAddRules(ICONITEM& item, const BITMAP& image, ITEMSOURCE source);

// Deletes the item's image, preview and mask bitmaps and forgets them.
void DeleteItemBitmaps(ICONITEM& item);

// Deletes the item's mask bitmap, if any, and empties its mask title.
void DropItemMask(ICONITEM& item);

// Gives the item a transparency mode. The mask image belongs to the alpha-mask
// mode: any other mode drops it.
void SetItemMode(ICONITEM& item, int32_t mode);

// Appends the item; the document then owns its bitmaps. Throws std::bad_alloc when
// the list can't grow, and the item (with its bitmaps) stays the caller's.
void AppendImageItem(ICONDOCUMENT& document, ICONITEM&& item);

// Inserts the items before position `index` (at most the list's size), in
// their order; the list then owns their bitmaps and the vector holds moved-from
// records. Throws std::bad_alloc when the list can't grow, and the list and
// the items stay as they were.
void InsertImageItems(ICONDOCUMENT& document, size_t index, std::vector<ICONITEM>& items);

// Removes the item at `index`, deleting its bitmaps; the items behind it move up.
void RemoveImageItem(ICONDOCUMENT& document, size_t index);

// Exchanges two items with all their fields. Never allocates.
void SwapImageItems(ICONDOCUMENT& document, size_t first, size_t second);

// Deletes every item's bitmaps and empties the list, which then is a new one:
// the file it was written to is forgotten.
void ClearImageItems(ICONDOCUMENT& document);

// Deletes the bitmaps of items no document has taken.
void DeleteItemsBitmaps(std::vector<ICONITEM>& items);

// Remembers the items as they are now: the document has no unsaved work until they change.
void MarkDocumentWritten(ICONDOCUMENT& document);

// Whether the document holds items that differ from those last written.
bool DocumentHasUnsavedWork(const ICONDOCUMENT& document);
