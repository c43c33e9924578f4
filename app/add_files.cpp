// app/add_files.cpp
#include "app/add_files.h"

#include <commdlg.h>

#include <string>
#include <vector>

#include "app/file_dialogs.h"
#include "app/file_messages.h"
#include "app/list_commands.h"
#include "app/resources/resource.h"
#include "app/show_last_error.h"
#include "imaging/bmp_reader.h"
#include "imaging/png_reader.h"

namespace {

// Turns the paths chosen in the Open dialog or dropped on the window into list items. Both routes
// gather the paths in a vector, make it the current batch for error messages, then hand the paths
// one by one to AddImageFile. That tries the BMP reader, then the PNG reader, and shows one error
// box when both refuse the file, so a bad file doesn't stop the rest.
struct ScopedDrop {
    HDROP drop;
    ~ScopedDrop() { DragFinish(drop); }
};

}  // namespace

BOOL OpenImageFiles(HWND dialog)
{
    const FILEREQUEST request = {
        IDS_TITLE_ADD, IDS_FILTER_BMPPNG, L"*.bmp;*.png", L"bmp", nullptr,
        OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY, false,
    };
    std::vector<std::wstring> files;
    if (!AskForFiles(dialog, request, files)) return FALSE;
    // The batch keeps a pointer to `files`, so it is declared after the vector and ends before it.
    SCOPEDFILEBATCH batch(files);
    for (const std::wstring& file : files) AddImageFile(dialog, file.c_str());
    return TRUE;
}

void AddImageFile(HWND dialog, LPCWSTR path)
{
    constexpr DWORD kTooLarge = static_cast<DWORD>(-IDS_ERR_TOOLARGE);
    HBITMAP image = LoadBitmapFile(path);
    if (image) {
        AddBitmapItem(dialog, path, image);
        return;
    }
    // Kept now, because the last error is cleared before the PNG reader runs.
    const bool largeBmp = GetLastError() == kTooLarge;
    SetLastError(0);
    image = LoadPngFile(path);
    if (image) {
        AddPngItem(dialog, path, image);
        return;
    }
    // A sound image past the limits is told as such; anything else by what the file is.
    const bool large = largeBmp || GetLastError() == kTooLarge;
    ShowFileError(dialog, path, large ? kTooLarge : static_cast<DWORD>(-IDS_ERR_BADIMAGE));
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
        // The extra character is for the terminator: a name of 5 is copied into 6, then cut back
        // to 5.
        if (DragQueryFileW(drop, i, &name[0], length + 1) != length) continue;
        name.resize(length);
        names.push_back(name);
    }
    SCOPEDFILEBATCH batch(names);
    for (const std::wstring& name : names) AddImageFile(dialog, name.c_str());
}
