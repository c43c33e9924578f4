// app/create_icon.cpp
#include "app/create_icon.h"

#include <commdlg.h>

#include <string>
#include <vector>

#include "app/file_dialogs.h"
#include "app/resources/resource.h"
#include "icon/icon_builder.h"
#include "icon/icon_file.h"
#include "model/image_list.h"

// Asks for an output path, builds entries from the whole image list and writes them as an icon
// file. Both a cancel and a finished file return TRUE; `written` tells them apart, being set only
// after WriteIconFile succeeds. The entries are built in full before that call, so a failed build
// never reaches the chosen file.
BOOL CreateIconFile(HWND owner, bool* written)
{
    if (written) *written = false;
    const FILEREQUEST request = {
        IDS_TITLE_CREATE, IDS_FILTER_ICO, L"*.ico", L"ico", L"*.ico",
        OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST, true,
    };
    std::vector<std::wstring> files;
    if (!AskForFiles(owner, request, files)) return FALSE;
    if (files.empty()) return TRUE;  // cancelled

    // The format counts entries in 16 bits; a longer list is refused before any work.
    if (imageList.size() > UINT16_MAX) {
        SetLastError(ERROR_FILE_TOO_LARGE);
        return FALSE;
    }
    std::vector<tagMASKEDDIBINFO> entries;
    if (!BuildIconEntries(imageList, entries)) return FALSE;
    if (!WriteIconFile(files[0].c_str(), entries)) return FALSE;
    if (written) *written = true;
    return TRUE;
}
