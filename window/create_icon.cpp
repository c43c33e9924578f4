// window/create_icon.cpp
#include "window/create_icon.h"

#include <commdlg.h>

#include <string>
#include <vector>

#include "document/error_text.h"
#include "document/resource_text.h"
#include "document/write_icon.h"
#include "icon/ani_reader.h"
#include "resources/resource.h"
#include "window/dialog_document.h"
#include "window/file_dialogs.h"
#include "window/modal_services.h"
#include "window/rate_dialog.h"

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

// The Save dialog's kinds of file after icons, in the order of OUTPUTTYPE.
const FILEFILTER kCursorFilters[] = {{IDS_FILTER_CUR, L"*.cur"}, {IDS_FILTER_ANI, L"*.ani"}};

// A name's own extension decides, as on the command line; a name without one
// of the three takes the kind of file the dialog listed.
OUTPUTTYPE ChosenType(const std::wstring& path, DWORD filterIndex)
{
    const OUTPUTTYPE byName = OutputTypeOfPath(path.c_str());
    if (byName != OUTPUT_ICON) return byName;
    const size_t dot = path.find_last_of(L".\\/");
    if (dot != std::wstring::npos && path[dot] == L'.' &&
        CompareStringOrdinal(path.c_str() + dot, -1, L".ico", -1, TRUE) == CSTR_EQUAL)
        return OUTPUT_ICON;
    return filterIndex == 2 ? OUTPUT_CURSOR : filterIndex == 3 ? OUTPUT_ANIMATED_CURSOR : OUTPUT_ICON;
}

std::wstring CreateFailureText(const ICONDOCUMENT& document, size_t failed, const std::wstring& path, DWORD error)
{
    std::wstring reason = LastErrorText(error);
    while (!reason.empty() && (reason.back() == L'\n' || reason.back() == L'\r')) reason.pop_back();
    if (failed < document.items.size()) return L"\u201C" + document.items[failed].title + L"\u201D\uFF1A" + reason;
    std::wstring text = LoadResourceText(IDS_ERR_WRITEFAILED);
    const size_t name = text.find(L"%s");
    if (name == std::wstring::npos) return reason;
    text.replace(name, 2, path);
    // The reason after the name: a path may hold a "%s" of its own.
    const size_t at = text.find(L"%s", name + path.size());
    if (at != std::wstring::npos) text.replace(at, 2, reason);
    return text;
}

}  // namespace

BOOL CreateIconFile(HWND owner, bool* written)
{
    if (written) *written = false;
    if (!ConfirmLargeImages(owner)) return TRUE;  // as when cancelled
    FILEREQUEST request = {
        IDS_TITLE_CREATE, IDS_FILTER_ICO, L"*.ico", L"ico", L"*.ico",
        OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST, true,
    };
    request.moreFilters = kCursorFilters;
    request.moreFilterCount = sizeof kCursorFilters / sizeof kCursorFilters[0];
    std::vector<std::wstring> files;
    DWORD filterIndex = 1;
    if (!AskForFiles(owner, request, files, &filterIndex)) return FALSE;
    if (files.empty()) return TRUE;  // cancelled

    const ICONDOCUMENT& document = DialogDocument(owner);
    const std::wstring& path = files[0];
    size_t failed = 0;
    BOOL done = FALSE;
    switch (ChosenType(path, filterIndex)) {
    case OUTPUT_CURSOR: done = WriteCursorDocument(document, path.c_str(), &failed); break;
    case OUTPUT_ANIMATED_CURSOR: {
        // Each item is a frame, in the list's order; the rate is asked once.
        uint32_t milliseconds = kDefaultFrameMilliseconds;
        const INT_PTR answer = AskFrameRate(owner, milliseconds);
        if (answer == -1) return FALSE;
        if (answer != IDOK) return TRUE;  // as when cancelled
        const std::vector<DOCUMENTFRAME> frames = OneFramePerItem(document, MillisecondsToJiffies(milliseconds));
        done = WriteAnimatedCursorDocument(document, path.c_str(), frames, &failed);
        break;
    }
    default: done = WriteIconDocument(document, path.c_str(), &failed); break;
    }
    if (!done) {
        // The reason, with what it is about: the item that could not be built,
        // or the file (by its full path) that could not be written.
        const DWORD error = GetLastError();
        ShowMessageBox(owner, CreateFailureText(document, failed, path, error).c_str(), nullptr, MB_ICONERROR);
        return TRUE;
    }
    if (written) *written = true;
    return TRUE;
}
