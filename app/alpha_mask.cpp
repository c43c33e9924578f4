// app/alpha_mask.cpp
#include "app/alpha_mask.h"

#include <commdlg.h>

#include <cstring>
#include <string>

#include "app/app_state.h"
#include "app/file_dialogs.h"
#include "app/main_dialog.h"
#include "app/modal_services.h"
#include "app/resources/resource.h"
#include "app/show_last_error.h"
#include "app/string_box.h"
#include "imaging/bmp_reader.h"
#include "model/image_list.h"

namespace {

// Room for paths and names past MAX_PATH bytes in a double-byte code page.
constexpr DWORD kFileBufferSize = 4096;
constexpr DWORD kTitleBufferSize = 1024;

void ClearMask(HWND dialog, LISTITEM& item)
{
    DropItemMask(item);
    SetDlgItemTextA(dialog, IDC_MASKNAME, "");
}

}  // namespace

void ChooseAlphaMask(HWND dialog)
{
    const std::string filter = MakeFileFilter(IDS_FILTER_BMP, "*.bmp");
    const std::string title = LoadResourceText(IDS_TITLE_ALPHAMASK);
    std::string file(kFileBufferSize, '\0');
    file.replace(0, 5, "*.bmp");
    std::string fileTitle(kTitleBufferSize, '\0');

    OPENFILENAMEA ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = dialog;
    ofn.hInstance = appInstance;
    ofn.lpstrFilter = filter.c_str();
    ofn.lpstrFile = &file[0];
    ofn.nMaxFile = kFileBufferSize;
    ofn.lpstrFileTitle = &fileTitle[0];
    ofn.nMaxFileTitle = kTitleBufferSize;
    ofn.lpstrTitle = title.c_str();
    ofn.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    ofn.lpstrDefExt = "bmp";
    if (!ShowOpenDialog(&ofn)) {
        // A cancel keeps the old mask and says nothing; a failure is shown as for Add.
        if (!SetCommonDialogLastError()) ShowLastError(dialog);
        return;
    }

    const int index = GetSelectedItemIndex(dialog);
    if (index < 0) return;
    LISTITEM& item = imageList[static_cast<size_t>(index)];
    DropItemMask(item);

    item.mask = LoadBitmapFile(file.c_str());
    if (!item.mask) {
        ShowLastError(dialog);  // the reader's own reason
        ClearMask(dialog, item);
        return;
    }
    BITMAP image = {}, mask = {};
    GetObjectA(item.image, sizeof image, &image);
    GetObjectA(item.mask, sizeof mask, &mask);
    if (image.bmWidth == mask.bmWidth && image.bmHeight == mask.bmHeight) {
        item.maskTitle = fileTitle.c_str();
        SetDlgItemTextA(dialog, IDC_MASKNAME, item.maskTitle.c_str());
        return;
    }
    ClearMask(dialog, item);
    ShowStringBox(dialog, IDS_ERR_SIZEMISMATCH);
}
