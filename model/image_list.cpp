// model/image_list.cpp
#include "model/image_list.h"

#include <iterator>
#include <type_traits>
#include <utility>

std::vector<LISTITEM> imageList;

namespace {

constexpr LONG kPngStoredSide = 256;  // the size Windows itself stores as PNG in icons

// Takes the handle by reference and clears it, so a second call on the same field does nothing.
// The handle is forgotten even if DeleteObject fails, as it does for a bitmap still selected into
// a device context.
void DeleteBitmap(HBITMAP& bitmap)
{
    if (bitmap) DeleteObject(bitmap);
    bitmap = nullptr;
}

}  // namespace

void ApplyAddRules(LISTITEM& item, const BITMAP& image, ITEMSOURCE source)
{
    const bool large = image.bmWidth == kPngStoredSide && image.bmHeight == kPngStoredSide;
    if (image.bmBitsPixel == 32)
        item.mode = MODE_ALPHA;
    else if (source == SOURCE_PNG && image.bmBitsPixel == 24)
        item.mode = MODE_OPAQUE;
    else
        return;
    // Reached only when one of the two modes was set: a 256 x 256 24-bit image from SOURCE_BMP has
    // already returned, with mode and flags untouched.
    if (large) item.flags |= ITEM_EMBED_PNG;
}

void DeleteItemBitmaps(LISTITEM& item)
{
    DeleteBitmap(item.image);
    DeleteBitmap(item.preview);
    DeleteBitmap(item.mask);
}

void DropItemMask(LISTITEM& item)
{
    DeleteBitmap(item.mask);
    item.maskTitle.clear();
}

void SetItemMode(LISTITEM& item, int32_t mode)
{
    item.mode = mode;
    if (mode != MODE_ALPHAMASK) DropItemMask(item);
}

void AppendImageItem(LISTITEM&& item)
{
    // push_back leaves the list and the item as they were when it throws.
    imageList.push_back(std::move(item));
}

void InsertImageItems(size_t index, std::vector<LISTITEM>& items)
{
    static_assert(std::is_nothrow_move_constructible<LISTITEM>::value && std::is_nothrow_move_assignable<LISTITEM>::value,
                  "items move without allocating");
    // An index past the end appends: 9 in a list of 4 becomes 4.
    if (index > imageList.size()) index = imageList.size();
    // Only growing can fail: once the room is there, the moves never throw.
    imageList.reserve(imageList.size() + items.size());
    // begin() is taken after reserve, which may move the storage and invalidate earlier iterators.
    imageList.insert(imageList.begin() + static_cast<std::ptrdiff_t>(index), std::make_move_iterator(items.begin()),
                     std::make_move_iterator(items.end()));
}

void RemoveImageItem(size_t index)
{
    if (index >= imageList.size()) return;
    // Must come before erase: destroying the record frees no bitmap, and its handles would be
    // lost.
    DeleteItemBitmaps(imageList[index]);
    imageList.erase(imageList.begin() + static_cast<std::ptrdiff_t>(index));
}

void SwapImageItems(size_t first, size_t second)
{
    if (first >= imageList.size() || second >= imageList.size()) return;
    std::swap(imageList[first], imageList[second]);
}

void ClearImageItems()
{
    // clear() alone would leak the bitmaps, as records don't delete them.
    for (LISTITEM& item : imageList) DeleteItemBitmaps(item);
    imageList.clear();
}
