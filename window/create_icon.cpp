// window/create_icon.cpp
#include "window/create_icon.h"

#include <commdlg.h>

#include <string>
#include <vector>

#include "document/resource_text.h"
#include "document/suggested_name.h"
#include "document/write_icon.h"
#include "document/write_program.h"
#include "icon/ani_reader.h"
#include "resources/resource.h"
#include "window/dialog_document.h"
#include "window/error_boxes.h"
#include "window/file_dialogs.h"
#include "window/icon_group_chooser.h"
#include "window/modal_services.h"
#include "window/rate_dialog.h"

namespace {

// The question names at most this many images; a longer list would not fit the screen.
constexpr size_t kLargeImagesShown = 10;

// The rows of the images larger than 256 pixels on a side, one a line, the
// first few and then how many more; empty when there is none.
std::wstring LargeImageRows(const std::vector<ICONITEM>& items)
{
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
        rows += FormatText(IDS_LARGEIMAGE_ROW,
                           {item.title, std::to_wstring(info.bmWidth), std::to_wstring(info.bmHeight)});
    }
    if (more) rows += L"\r\n" + FormatText(IDS_LARGEIMAGES_MORE, {std::to_wstring(more)});
    return rows;
}

// An entry larger than 256 pixels on a side is written as it is, but icon
// readers expect at most 256 and many refuse it: the user decides, once,
// knowing which images they are.
bool ConfirmLargeImages(HWND owner)
{
    const std::wstring rows = LargeImageRows(DialogDocument(owner).items);
    if (rows.empty()) return true;
    const std::wstring text = FormatText(IDS_ASK_LARGEIMAGES, {rows});
    const std::wstring caption = LoadResourceText(IDS_TITLE_CREATE);
    return ShowMessageBox(owner, text.c_str(), caption.c_str(), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

// The Save dialog's kinds of file after icons, in the order of OUTPUTTYPE.
const FILEFILTER kMoreFilters[] = {
    {IDS_FILTER_CUR, L"*.cur"}, {IDS_FILTER_ANI, L"*.ani"}, {IDS_FILTER_PROGRAMS, L"*.exe;*.dll"}};

// A name's own extension decides, as on the command line; a name without one
// of them takes the kind of file the dialog listed.
OUTPUTTYPE ChosenType(const std::wstring& path, DWORD filterIndex)
{
    if (HasOutputExtension(path.c_str())) return OutputTypeOfPath(path.c_str());
    return filterIndex >= 2 && filterIndex <= 4 ? static_cast<OUTPUTTYPE>(filterIndex - 1) : OUTPUT_ICON;
}

// Writes the document into the program at `path`, as the icon group the user
// chooses when it has several. FALSE with the last error when the chooser
// could not be shown; a failure to write is shown here.
BOOL WriteIntoProgram(HWND owner, ICONDOCUMENT& document, const std::wstring& path, bool* written)
{
    *written = false;
    std::vector<ICONGROUP> groups;
    FAILURE failure;
    if (!ListProgramGroups(path.c_str(), groups, &failure)) {
        ShowFailure(owner, failure, {}, MB_ICONERROR);
        return TRUE;
    }
    RESOURCENAME group = ChooseProgramGroup(groups, std::wstring());
    if (groups.size() > 1) {
        size_t chosen = 0;
        const OUTCOME outcome = ChooseIconGroup(owner, groups, &chosen);
        if (outcome == OUTCOME_FAILED) return FALSE;
        if (outcome == OUTCOME_CANCELLED) return TRUE;
        group = {groups[chosen].name, groups[chosen].id};
    }
    if (!WriteProgramDocument(document, path.c_str(), group, &failure)) {
        ShowFailure(owner, failure, {}, MB_ICONERROR);
        return TRUE;
    }
    *written = true;
    return TRUE;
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
    request.moreFilters = kMoreFilters;
    request.moreFilterCount = sizeof kMoreFilters / sizeof kMoreFilters[0];
    std::vector<std::wstring> files;
    DWORD filterIndex = 1;
    if (!AskForFiles(owner, request, files, &filterIndex)) return FALSE;
    if (files.empty()) return TRUE;  // cancelled

    const std::wstring& path = files[0];
    const OUTPUTTYPE type = ChosenType(path, filterIndex);
    if (type == OUTPUT_PROGRAM) {
        bool written = false;
        if (!WriteIntoProgram(owner, document, path, &written)) return FALSE;
        if (written) {
            MarkDocumentWritten(document);
            document.writtenPath = path;
        }
        return TRUE;
    }
    std::vector<DOCUMENTFRAME> frames;
    if (type == OUTPUT_ANIMATED_CURSOR) {
        // Each item is a frame, in the list's order; the rate is asked once.
        uint32_t milliseconds = kDefaultFrameMilliseconds;
        const INT_PTR answer = AskFrameRate(owner, milliseconds);
        if (answer == -1) return FALSE;
        if (answer != IDOK) return TRUE;  // as when cancelled
        frames = OneFramePerItem(document, MillisecondsToJiffies(milliseconds));
    }
    FAILURE failure;
    if (!WriteDocument(document, path.c_str(), type, frames, &failure)) {
        // The reason, with what it is about: the item that could not be built,
        // or the file (by its full path) that could not be written.
        ShowFailure(owner, failure, {}, MB_ICONERROR);
        return TRUE;
    }
    MarkDocumentWritten(document);
    document.writtenPath = path;  // the next Create offers the same file
    return TRUE;
}
