// document/item_mask.cpp
#include "document/item_mask.h"

#include <string>

#include "document/display_title.h"
#include "document/icon_document.h"
#include "document/read_added_file.h"
#include "model/win32_holders.h"
#include "resources/resource.h"

// Reads the mask file and checks its size against the item's image before changing the item, so a
// failure leaves the old mask in place.
BOOL ReadItemMask(ICONITEM& item, LPCWSTR path, FAILURE* failure)
{
    // Read once, as images are added.
    ADDEDFILE file;
    if (!ReadImageFile(path, file, failure)) return FALSE;
    ScopedGdiObject<HBITMAP> mask(file.image);
    // The holder owns the bitmap now; left here, ADDEDFILE's destructor would delete it again.
    file.image = nullptr;
    BITMAP image = {}, maskInfo = {};
    GetObjectW(item.image, sizeof image, &image);
    GetObjectW(mask.handle, sizeof maskInfo, &maskInfo);
    if (image.bmWidth != maskInfo.bmWidth || image.bmHeight != maskInfo.bmHeight) {
        *failure = SubjectFailure(IDS_ERR_MASKSIZE, SUBJECT_FILE, path);
        return FALSE;
    }
    // Building the title may throw, so it comes before the old mask is dropped.
    std::wstring title = GetDisplayTitle(path);
    DropItemMask(item);
    item.mask = mask.Release();
    item.maskTitle = std::move(title);
    return TRUE;
}
