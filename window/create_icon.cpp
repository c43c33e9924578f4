// window/create_icon.cpp
#include "window/create_icon.h"

#include <commdlg.h>

#include <string>
#include <vector>

#include "document/resource_text.h"
#include "document/write_icon.h"
#include "icon/icon_builder.h"
#include "icon/icon_file.h"
#include "resources/resource.h"
#include "window/dialog_document.h"
#include "window/file_dialogs.h"
#include "window/modal_services.h"

namespace {

// An entry larger than 256 pixels on a side is written as it is, but icon
// readers expect at most 256 and many refuse it: the user decides, once.
bool ConfirmLargeImages(HWND owner)
{
    for (const ICONITEM& item : DialogDocument(owner).items) {
        BITMAP info = {};
        if (!GetObjectW(item.image, sizeof info, &info) || (info.bmWidth <= 256 && info.bmHeight <= 256)) continue;
        const std::wstring text = LoadResourceText(IDS_ASK_LARGEIMAGES);
        const std::wstring caption = LoadResourceText(IDS_TITLE_CREATE);
        return ShowMessageBox(owner, text.c_str(), caption.c_str(), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) ==
               IDYES;
    }
    return true;
}

}  // namespace

BOOL CreateIconFile(HWND owner, bool* written)
{
    if (written) *written = false;
    if (!ConfirmLargeImages(owner)) return TRUE;  // as when cancelled
    const FILEREQUEST request = {
        IDS_TITLE_CREATE, IDS_FILTER_ICO, L"*.ico", L"ico", L"*.ico",
        OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST, true,
    };
    std::vector<std::wstring> files;
    if (!AskForFiles(owner, request, files)) return FALSE;
    if (files.empty()) return TRUE;  // cancelled

    if (!WriteIconDocument(DialogDocument(owner), files[0].c_str())) return FALSE;
    if (written) *written = true;
    return TRUE;
}
