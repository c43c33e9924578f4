// window/create_icon.cpp
#include "window/create_icon.h"

#include <commdlg.h>

#include <cwchar>
#include <string>
#include <vector>

#include "document/file_messages.h"
#include "document/resource_text.h"
#include "document/suggested_name.h"
#include "document/write_icon.h"
#include "icon/ani_reader.h"
#include "resources/resource.h"
#include "window/dialog_document.h"
#include "window/file_dialogs.h"
#include "window/modal_services.h"
#include "window/rate_dialog.h"

namespace {

// The question names at most this many images; a longer list would not fit the screen.
constexpr size_t kLargeImagesShown = 10;

// One row of the question: an image's title and size.
std::wstring LargeImageRow(const std::wstring& format, const std::wstring& title, const BITMAP& info)
{
    std::wstring row(title.size() + format.size() + 32, L'\0');
    const int length = std::swprintf(&row[0], row.size(), format.c_str(), title.c_str(), static_cast<int>(info.bmWidth),
                                     static_cast<int>(info.bmHeight));
    if (length < 0) return title;
    row.resize(static_cast<size_t>(length));
    return row;
}

// The rows of the images larger than 256 pixels on a side, one a line, the
// first few and then how many more; empty when there is none.
std::wstring LargeImageRows(const std::vector<ICONITEM>& items)
{
    const std::wstring format = LoadResourceText(IDS_LARGEIMAGE_ROW);
    std::wstring rows;
    size_t shown = 0, more = 0;
    for (const ICONITEM& item : items) {
        BITMAP info = {};
        if (!GetObjectW(item.image, sizeof info, &info) || (info.bmWidth <= 256 && info.bmHeight <= 256)) continue;
        if (shown == kLargeImagesShown) {
            ++more;
            continue;
        }
        if (shown++) rows += L"\r\n";
        rows += LargeImageRow(format, item.title, info);
    }
    if (more) {
        const std::wstring moreFormat = LoadResourceText(IDS_LARGEIMAGES_MORE);
        wchar_t line[64] = L"";
        if (std::swprintf(line, 64, moreFormat.c_str(), static_cast<unsigned>(more)) > 0) {
            rows += L"\r\n";
            rows += line;
        }
    }
    return rows;
}

// An entry larger than 256 pixels on a side is written as it is, but icon
// readers expect at most 256 and many refuse it: the user decides, once,
// knowing which images they are.
bool ConfirmLargeImages(HWND owner)
{
    const std::wstring rows = LargeImageRows(DialogDocument(owner).items);
    if (rows.empty()) return true;
    std::wstring text = LoadResourceText(IDS_ASK_LARGEIMAGES);
    // Put in as it stands: a title may hold a "%" of its own.
    const size_t at = text.find(L"%s");
    if (at != std::wstring::npos) text.replace(at, 2, rows);
    const std::wstring caption = LoadResourceText(IDS_TITLE_CREATE);
    return ShowMessageBox(owner, text.c_str(), caption.c_str(), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

// The Save dialog's kinds of file after icons, in the order of OUTPUTTYPE.
const FILEFILTER kCursorFilters[] = {{IDS_FILTER_CUR, L"*.cur"}, {IDS_FILTER_ANI, L"*.ani"}};

// A name's own extension decides, as on the command line; a name without one
// of the three takes the kind of file the dialog listed.
OUTPUTTYPE ChosenType(const std::wstring& path, DWORD filterIndex)
{
    if (HasOutputExtension(path.c_str())) return OutputTypeOfPath(path.c_str());
    return filterIndex == 2 ? OUTPUT_CURSOR : filterIndex == 3 ? OUTPUT_ANIMATED_CURSOR : OUTPUT_ICON;
}

std::wstring CreateFailureText(const ICONDOCUMENT& document, size_t failed, const std::wstring& path, DWORD error)
{
    if (failed < document.items.size()) return NamedReasonMessage(IDS_ERR_ITEMFAILED, document.items[failed].title, error);
    return NamedReasonMessage(IDS_ERR_WRITEFAILED, path, error);
}

}  // namespace

BOOL CreateIconFile(HWND owner)
{
    if (!ConfirmLargeImages(owner)) return TRUE;  // as when cancelled
    ICONDOCUMENT& document = DialogDocument(owner);
    // Without a name to offer, the box shows the kind of file, as it always did.
    const std::wstring suggested = SuggestedFileName(document);
    FILEREQUEST request = {
        IDS_TITLE_CREATE, IDS_FILTER_ICO, L"*.ico", L"ico", suggested.empty() ? L"*.ico" : suggested.c_str(),
        OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST, true,
    };
    request.moreFilters = kCursorFilters;
    request.moreFilterCount = sizeof kCursorFilters / sizeof kCursorFilters[0];
    std::vector<std::wstring> files;
    DWORD filterIndex = 1;
    if (!AskForFiles(owner, request, files, &filterIndex)) return FALSE;
    if (files.empty()) return TRUE;  // cancelled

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
    MarkDocumentWritten(document);
    document.writtenPath = path;  // the next Create offers the same file
    return TRUE;
}
