// app/add_files.cpp
#include "app/add_files.h"

#include <cstring>
#include <string>

#include "app/app_state.h"
#include "app/file_dialogs.h"
#include "app/list_commands.h"
#include "app/modal_services.h"
#include "app/resources/resource.h"
#include "app/show_last_error.h"
#include "app/string_box.h"
#include "imaging/bmp_reader.h"
#include "imaging/png_reader.h"

namespace {

constexpr DWORD kOpenBufferSize = 10000;

struct ScopedDrop {
    HDROP drop;
    ~ScopedDrop() { DragFinish(drop); }
};

}  // namespace

BOOL OpenImageFiles(HWND dialog)
{
    const std::string filter = MakeFileFilter(IDS_FILTER_BMPPNG, "*.bmp;*.png");
    const std::string title = LoadResourceText(IDS_TITLE_ADD);

    // Two zero bytes past what the dialog may fill, so that walking the names
    // always stops inside the buffer.
    std::string files(kOpenBufferSize + 2, '\0');

    OPENFILENAMEA ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = dialog;
    ofn.hInstance = appInstance;
    ofn.lpstrFilter = filter.c_str();
    ofn.lpstrFile = &files[0];
    ofn.nMaxFile = kOpenBufferSize;
    ofn.lpstrTitle = title.c_str();
    ofn.lpstrDefExt = "bmp";
    ofn.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY;
    if (!ShowOpenDialog(&ofn)) return SetCommonDialogLastError();
    files[kOpenBufferSize] = files[kOpenBufferSize + 1] = '\0';

    const char* first = files.c_str();
    const DWORD attributes = GetFileAttributesA(first);
    // A path whose attributes can't be read is one file: its error box tells the user.
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        AddImageFile(dialog, first);
        return TRUE;
    }

    std::string folder = first;
    // The last character, not the last byte: a double-byte character may end in 0x5C.
    if (folder.empty() || *CharPrevA(folder.c_str(), folder.c_str() + folder.size()) != '\\') folder += '\\';
    for (size_t at = std::strlen(first) + 1; at < kOpenBufferSize && files[at]; at += std::strlen(&files[at]) + 1)
        AddImageFile(dialog, (folder + &files[at]).c_str());
    return TRUE;
}

void AddImageFile(HWND dialog, LPCSTR path)
{
    constexpr DWORD kTooLarge = static_cast<DWORD>(-IDS_ERR_TOOLARGE);
    HBITMAP image = LoadBitmapFile(path);
    if (image) {
        AddBitmapItem(dialog, path, image);
        return;
    }
    const bool largeBmp = GetLastError() == kTooLarge;
    SetLastError(0);
    image = LoadPngFile(path);
    if (image) {
        AddPngItem(dialog, path, image);
        return;
    }
    // A sound image past the limits is told as such; anything else is not an image.
    const bool large = largeBmp || GetLastError() == kTooLarge;
    SetLastError(large ? kTooLarge : static_cast<DWORD>(-IDS_ERR_BADIMAGE));
    ShowLastError(dialog);
}

void AddDroppedFiles(HWND dialog, HDROP drop)
{
    ScopedDrop release = {drop};
    const UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        // Asked for its length first: a name may be longer than MAX_PATH bytes.
        const UINT length = DragQueryFileA(drop, i, nullptr, 0);
        std::string name(length + 1, '\0');
        if (DragQueryFileA(drop, i, &name[0], length + 1) != length) continue;
        name.resize(length);
        AddImageFile(dialog, name.c_str());
    }
}
