// app/alpha_mask.cpp
#include "app/alpha_mask.h"

#include <commdlg.h>

#include <string>
#include <vector>

#include "app/file_dialogs.h"
#include "app/list_commands.h"
#include "app/resources/resource.h"
#include "app/show_last_error.h"
#include "app/string_box.h"
#include "imaging/bmp_reader.h"
#include "model/image_list.h"

void ChooseAlphaMask(HWND dialog)
{
    const FILEREQUEST request = {
        IDS_TITLE_ALPHAMASK, IDS_FILTER_BMP, L"*.bmp", L"bmp", L"*.bmp",
        OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY, false,
    };
    std::vector<std::wstring> files;
    if (!AskForFiles(dialog, request, files)) {
        ShowLastError(dialog);  // a failure is shown as for Add
        return;
    }
    if (files.empty()) return;  // a cancel keeps the old mask and says nothing

    const int index = GetSelectedItemIndex(dialog);
    if (index < 0) return;
    LISTITEM& item = imageList[static_cast<size_t>(index)];
    DropItemMask(item);

    item.mask = LoadBitmapFile(files[0].c_str());
    if (!item.mask) {
        ShowLastError(dialog);  // the reader's own reason
        return;
    }
    BITMAP image = {}, mask = {};
    GetObjectW(item.image, sizeof image, &image);
    GetObjectW(item.mask, sizeof mask, &mask);
    if (image.bmWidth == mask.bmWidth && image.bmHeight == mask.bmHeight) {
        item.maskTitle = GetDisplayTitle(files[0].c_str());
        return;
    }
    DropItemMask(item);
    ShowStringBox(dialog, IDS_ERR_SIZEMISMATCH);
}
