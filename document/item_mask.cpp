// document/item_mask.cpp
#include "document/item_mask.h"

#include <string>

#include "document/display_title.h"
#include "document/icon_document.h"
#include "document/read_added_file.h"
#include "model/message_ids.h"
#include "model/win32_holders.h"
#include "resources/resource.h"

BOOL ReadItemMask(ICONITEM& item, LPCWSTR path)
{
    // Read once, as images are added.
    ADDEDFILE file;
    if (!ReadImageFile(path, file)) return FALSE;
    ScopedGdiObject<HBITMAP> mask(file.image);
    file.image = nullptr;
    BITMAP image = {}, maskInfo = {};
    GetObjectW(item.image, sizeof image, &image);
    GetObjectW(mask.handle, sizeof maskInfo, &maskInfo);
    if (image.bmWidth != maskInfo.bmWidth || image.bmHeight != maskInfo.bmHeight) {
        SetLastError(static_cast<DWORD>(-IDS_ERR_MASKSIZE));
        return FALSE;
    }
    std::wstring title = GetDisplayTitle(path);
    DropItemMask(item);
    item.mask = mask.Release();
    item.maskTitle = std::move(title);
    return TRUE;
}
