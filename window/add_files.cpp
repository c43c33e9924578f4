// window/add_files.cpp
#include "window/add_files.h"

#include <commdlg.h>

#include <cstdint>

#include <string>
#include <vector>

#include "document/add_file.h"
#include "resources/resource.h"
#include "window/dialog_document.h"
#include "window/error_boxes.h"
#include "window/file_dialogs.h"
#include "window/icon_group_chooser.h"
#include "window/list_commands.h"
#include "window/modal_services.h"

namespace {

struct ScopedDrop {
    HDROP drop;
    ~ScopedDrop() { DragFinish(drop); }
};

// Adds one file of a command whose files are `batch`.
void AddFileOf(HWND dialog, LPCWSTR path, const std::vector<std::wstring>& batch)
{
    ADDRESULT added;
    FAILURE failure;
    OUTCOME outcome = OUTCOME_FAILED;
    try {
        outcome = AddFileToDocument(DialogDocument(dialog), path, AskForIconGroup, dialog, &added, &failure);
    } catch (...) {
        ShowAppendedItems(dialog);  // those added before memory ran out
        throw;
    }
    // Those added before the system ran out of bitmaps stay, and show.
    ShowAppendedItems(dialog);
    if (outcome == OUTCOME_FAILED) ShowFailure(dialog, failure, batch, MB_ICONERROR);
    // An icon read in part: said once, after its readable entries were added.
    if (outcome == OUTCOME_DONE && added.refused)
        ShowFailure(dialog, SkippedEntriesFailure(path, added.refused), batch, MB_ICONWARNING | MB_OK);
}

}  // namespace

BOOL OpenImageFiles(HWND dialog)
{
    // Every kind the program reads first, then images, then icons and programs.
    static const FILEFILTER kinds[] = {
        {IDS_FILTER_BMPPNG, L"*.bmp;*.png"},
        {IDS_FILTER_ICONS, L"*.ico;*.cur;*.ani;*.exe;*.dll"},
    };
    FILEREQUEST request = {
        IDS_TITLE_ADD, IDS_FILTER_SUPPORTED, L"*.bmp;*.png;*.ico;*.cur;*.ani;*.exe;*.dll", L"bmp", nullptr,
        OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY, false,
    };
    request.moreFilters = kinds;
    request.moreFilterCount = sizeof kinds / sizeof kinds[0];
    std::vector<std::wstring> files;
    if (!AskForFiles(dialog, request, files)) return FALSE;
    AddImageFiles(dialog, files);
    return TRUE;
}

void AddImageFile(HWND dialog, LPCWSTR path) { AddFileOf(dialog, path, {}); }

void AddImageFiles(HWND dialog, const std::vector<std::wstring>& files)
{
    for (const std::wstring& file : files) AddFileOf(dialog, file.c_str(), files);
}

void AddDroppedFiles(HWND dialog, HDROP drop)
{
    ScopedDrop release = {drop};
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    std::vector<std::wstring> names;
    for (UINT i = 0; i < count; ++i) {
        // Asked for its length first: a name may be longer than MAX_PATH.
        const UINT length = DragQueryFileW(drop, i, nullptr, 0);
        std::wstring name(length + 1, L'\0');
        if (DragQueryFileW(drop, i, &name[0], length + 1) != length) continue;
        name.resize(length);
        names.push_back(name);
    }
    AddImageFiles(dialog, names);
}
