// model/image_list.h - the image list and the operations that change it as a
// whole. They know no window: the dialog keeps its list box in step.
#pragma once

#include <windows.h>

#include <cstddef>
#include <vector>

#include "model/list_item.h"

// The image list, in the order of the list box and of the icon file's entries.
extern std::vector<LISTITEM> imageList;

// Where a new item's image was read from; the first settings depend on it.
enum ITEMSOURCE { SOURCE_BMP, SOURCE_PNG };

// Gives a new item its first mode and flags from its image's description:
// 32-bit images take the alpha channel, 24-bit PNG images are opaque, and a
// 256 x 256 image in either of those modes is stored as PNG data.
void ApplyAddRules(LISTITEM& item, const BITMAP& image, ITEMSOURCE source);

// Deletes the item's image, preview and mask bitmaps and forgets them.
void DeleteItemBitmaps(LISTITEM& item);

// Deletes the item's mask bitmap, if any, and empties its mask title.
void DropItemMask(LISTITEM& item);

// Gives the item a transparency mode. The mask image belongs to the alpha-mask
// mode: any other mode drops it.
void SetItemMode(LISTITEM& item, int32_t mode);

// Appends the item; the list then owns its bitmaps. Throws std::bad_alloc when
// the list can't grow, and the item (with its bitmaps) stays the caller's.
void AppendImageItem(LISTITEM&& item);

// Inserts the items before position `index` (at most the list's size), in
// their order; the list then owns their bitmaps and the vector holds moved-from
// records. Throws std::bad_alloc when the list can't grow, and the list and
// the items stay as they were.
void InsertImageItems(size_t index, std::vector<LISTITEM>& items);

// Removes the item at `index`, deleting its bitmaps; the items behind it move up.
void RemoveImageItem(size_t index);

// Exchanges two items with all their fields. Never allocates.
void SwapImageItems(size_t first, size_t second);

// Deletes every item's bitmaps and empties the list.
void ClearImageItems();
