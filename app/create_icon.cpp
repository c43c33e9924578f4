// app/create_icon.cpp
#include "app/create_icon.h"

#include <commdlg.h>

#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/file_dialogs.h"
#include "app/modal_services.h"
#include "app/resources/resource.h"
#include "app/string_box.h"
#include "icon/icon_builder.h"
#include "icon/icon_file.h"
#include "model/image_list.h"

namespace {

// Room for a path deep in folders with double-byte names, past MAX_PATH bytes.
constexpr DWORD kSaveBufferSize = 4096;

}  // namespace

BOOL CreateIconFile(HWND owner)
{
    const std::string filter = MakeFileFilter(IDS_FILTER_ICO, "*.ico");
    const std::string title = LoadResourceText(IDS_TITLE_CREATE);
    std::string file(kSaveBufferSize, '\0');
    file.replace(0, 5, "*.ico");

    OPENFILENAMEA ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.hInstance = appInstance;
    ofn.lpstrFilter = filter.c_str();
    ofn.lpstrFile = &file[0];
    ofn.nMaxFile = kSaveBufferSize;
    ofn.lpstrTitle = title.c_str();
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
    ofn.lpstrDefExt = "ico";
    if (!ShowSaveDialog(&ofn)) return SetCommonDialogLastError();

    // The format counts entries in 16 bits; a longer list is refused before any work.
    if (imageList.size() > UINT16_MAX) {
        SetLastError(ERROR_FILE_TOO_LARGE);
        return FALSE;
    }
    std::vector<tagMASKEDDIBINFO> entries;
    if (!BuildIconEntries(imageList, entries)) return FALSE;
    return WriteIconFile(file.c_str(), entries);
}
