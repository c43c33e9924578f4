// window/alpha_mask.cpp
#include "window/alpha_mask.h"

#include <commdlg.h>

#include <string>
#include <vector>

#include "document/item_settings.h"
#include "resources/resource.h"
#include "window/dialog_document.h"
#include "window/error_boxes.h"
#include "window/file_dialogs.h"
#include "window/list_commands.h"
#include "window/modal_services.h"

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
    // A refused mask leaves the item's mask as it was.
    const LPCWSTR path = files[0].c_str();
    FAILURE failure;
    if (!SetDocumentItemMask(DialogDocument(dialog), static_cast<size_t>(index), path, &failure))
        ShowFailure(dialog, failure);
}
