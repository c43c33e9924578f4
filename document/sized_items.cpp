// document/sized_items.cpp
#include "document/sized_items.h"

#include <utility>

#include "document/icon_document.h"
#include "document/item_title.h"
#include "icon/sized_images.h"
#include "imaging/bitmap_utils.h"

namespace {

// The new images and their previews until the items take them.
struct NEWBITMAPS {
    std::vector<SIZEDIMAGE> images;
    std::vector<HBITMAP> previews;
    NEWBITMAPS() = default;
    ~NEWBITMAPS()
    {
        for (const SIZEDIMAGE& image : images)
            if (image.image) DeleteObject(image.image);
        for (HBITMAP preview : previews)
            if (preview) DeleteObject(preview);
    }
    NEWBITMAPS(const NEWBITMAPS&) = delete;
    NEWBITMAPS& operator=(const NEWBITMAPS&) = delete;
    void Release()
    {
        images.clear();
        previews.clear();
    }
};

}  // namespace

BOOL MakeSizedItems(const ICONITEM& source, COLORREF customColor, const std::vector<int>& sides,
                    std::vector<ICONITEM>& items, int previewSide)
{
    items.clear();
    NEWBITMAPS made;
    made.images.resize(sides.size());
    made.previews.resize(sides.size());
    if (!MakeSizedImages(source, customColor, sides.data(), sides.size(), made.images.data())) return FALSE;

    std::vector<ICONITEM> newItems(sides.size());
    for (size_t i = 0; i < sides.size(); ++i) {
        made.previews[i] = CreatePreview(made.images[i].image, previewSide, previewSide);
        if (!made.previews[i]) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return FALSE;
        }
        ICONITEM& item = newItems[i];
        ITEMNAME name = source.name;
        name.sides.push_back(sides[i]);
        SetItemName(item, std::move(name));
        item.image = made.images[i].image;
        item.preview = made.previews[i];
        item.mode = made.images[i].mode;
        item.flags = made.images[i].flags;
        item.hotspotX = made.images[i].hotspotX;
        item.hotspotY = made.images[i].hotspotY;
    }
    items.swap(newItems);
    made.Release();
    return TRUE;
}
