// document/icon_document.cpp
#include "document/icon_document.h"

#include <iterator>
#include <type_traits>
#include <utility>

#include "model/colors.h"

namespace {

// Holds the operations on the list of items, which owns the bitmaps its items refer to. Adding or
// inserting moves items in with their handles, while removing, clearing or destroying the document
// deletes the bitmaps. Unsaved work is found by comparison: MarkDocumentWritten stores a snapshot
// from ItemsAsWritten, and DocumentHasUnsavedWork takes a fresh one and compares the two.
constexpr LONG kPngStoredSide = 256;  // the size Windows itself stores as PNG in icons

std::vector<WRITTENITEM> ItemsAsWritten(const ICONDOCUMENT& document)
{
    std::vector<WRITTENITEM> state;
    state.reserve(document.items.size());
    // The values follow the order of WRITTENITEM's fields. The colour is 0 outside MODE_COLOR, so
    // a new custom colour does not make an item that uses no colour count as changed.
    for (const ICONITEM& item : document.items)
        state.push_back({item.title, item.image, item.mask, item.mode, item.corner, item.colorIndex,
                         item.mode == MODE_COLOR ? GetIndexColor(item.colorIndex, document.customColor) : 0,
                         item.flags & (ITEM_EMBED_PNG | ITEM_RECOMPRESS_PNG), item.hotspotX, item.hotspotY});
    return state;
}

void DeleteBitmap(HBITMAP& bitmap)
{
    if (bitmap) DeleteObject(bitmap);
    // Forgetting the handle makes a second call harmless.
    bitmap = nullptr;
}

}  // namespace

// A 256 x 256 PNG of 24 bits becomes MODE_OPAQUE with ITEM_EMBED_PNG; a BMP of the same size and
// depth returns early, its mode and flags untouched.
void ApplyAddRules(ICONITEM& item, const BITMAP& image, ITEMSOURCE source)
{
    const bool large = image.bmWidth == kPngStoredSide && image.bmHeight == kPngStoredSide;
    if (image.bmBitsPixel == 32)
        item.mode = MODE_ALPHA;
    else if (source == SOURCE_PNG && image.bmBitsPixel == 24)
        item.mode = MODE_OPAQUE;
    else
        return;
    if (large) item.flags |= ITEM_EMBED_PNG;
}

void DeleteItemBitmaps(ICONITEM& item)
{
    DeleteBitmap(item.image);
    DeleteBitmap(item.preview);
    DeleteBitmap(item.mask);
}

void DropItemMask(ICONITEM& item)
{
    DeleteBitmap(item.mask);
    item.maskTitle.clear();
}

void SetItemMode(ICONITEM& item, int32_t mode)
{
    item.mode = mode;
    if (mode != MODE_ALPHAMASK) DropItemMask(item);
}

void AppendImageItem(ICONDOCUMENT& document, ICONITEM&& item)
{
    // push_back leaves the list and the item as they were when it throws.
    document.items.push_back(std::move(item));
}

void InsertImageItems(ICONDOCUMENT& document, size_t index, std::vector<ICONITEM>& items)
{
    static_assert(std::is_nothrow_move_constructible<ICONITEM>::value && std::is_nothrow_move_assignable<ICONITEM>::value,
                  "items move without allocating");
    // An index past the end appends: 9 in a list of 3 becomes 3.
    if (index > document.items.size()) index = document.items.size();
    // Only growing can fail: once the room is there, the moves never throw.
    document.items.reserve(document.items.size() + items.size());
    document.items.insert(document.items.begin() + static_cast<std::ptrdiff_t>(index), std::make_move_iterator(items.begin()),
                     std::make_move_iterator(items.end()));
}

void RemoveImageItem(ICONDOCUMENT& document, size_t index)
{
    if (index >= document.items.size()) return;
    // The bitmaps go first, since erasing the record loses their handles.
    DeleteItemBitmaps(document.items[index]);
    document.items.erase(document.items.begin() + static_cast<std::ptrdiff_t>(index));
}

void SwapImageItems(ICONDOCUMENT& document, size_t first, size_t second)
{
    if (first >= document.items.size() || second >= document.items.size()) return;
    std::swap(document.items[first], document.items[second]);
}

void ClearImageItems(ICONDOCUMENT& document)
{
    for (ICONITEM& item : document.items) DeleteItemBitmaps(item);
    document.items.clear();
    document.writtenPath.clear();
}

ICONDOCUMENT::~ICONDOCUMENT() { ClearImageItems(*this); }

void DeleteItemsBitmaps(std::vector<ICONITEM>& items)
{
    for (ICONITEM& item : items) DeleteItemBitmaps(item);
}

void MarkDocumentWritten(ICONDOCUMENT& document) { document.written = ItemsAsWritten(document); }

bool DocumentHasUnsavedWork(const ICONDOCUMENT& document)
{
    // An empty list has nothing to save. Order counts too: swapping two different items makes the
    // document unsaved, and swapping them back undoes that.
    return !document.items.empty() && ItemsAsWritten(document) != document.written;
}
