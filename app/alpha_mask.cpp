// app/alpha_mask.cpp
#include "app/alpha_mask.h"

#include <commdlg.h>

#include <string>
#include <vector>

#include "app/file_dialogs.h"
#include "app/file_messages.h"
#include "app/list_commands.h"
#include "app/modal_services.h"
#include "app/resources/resource.h"
#include "app/show_last_error.h"
#include "imaging/bmp_reader.h"
#include "imaging/png_reader.h"
#include "model/image_list.h"
#include "model/win32_holders.h"

namespace {

// A mask is read as images are added: BMP first, then PNG. Null with the
// readers' last error.
HBITMAP LoadMaskFile(LPCWSTR path)
{
    constexpr DWORD kTooLarge = static_cast<DWORD>(-IDS_ERR_TOOLARGE);
    HBITMAP mask = LoadBitmapFile(path);
    if (mask) return mask;
    const bool largeBmp = GetLastError() == kTooLarge;
    SetLastError(0);
    mask = LoadPngFile(path);
    if (!mask && largeBmp) SetLastError(kTooLarge);
    return mask;
}

}  // namespace

void ChooseAlphaMask(HWND dialog)
{
    const FILEREQUEST request = {
        IDS_TITLE_ALPHAMASK, IDS_FILTER_BMPPNG, L"*.bmp;*.png", L"bmp", L"*.bmp;*.png",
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

    // A refused mask leaves the item's mask as it was.
    const LPCWSTR path = files[0].c_str();
    if (ReadItemMask(item, path)) return;
    if (GetLastError() == static_cast<DWORD>(-IDS_ERR_MASKSIZE))
        ShowMessageBox(dialog, FileMessage(IDS_ERR_MASKSIZE, path).c_str(), nullptr, MB_ICONERROR | MB_OK);
    else
        ShowFileError(dialog, path, GetLastError());
}

BOOL ReadItemMask(LISTITEM& item, LPCWSTR path)
{
    ScopedGdiObject<HBITMAP> mask(LoadMaskFile(path));
    if (!mask.handle) return FALSE;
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
