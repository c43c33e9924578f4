// window/file_dialogs.cpp
#include "window/file_dialogs.h"

#include <cderr.h>
#include <commdlg.h>

#include <cwchar>

#include "document/resource_text.h"
#include "model/system_path.h"
#include "resources/resource.h"
#include "window/app_state.h"
#include "window/modal_services.h"

namespace {

// Room for the longest path the system takes (32767 characters) several times
// over, so that no path and no selection of files is cut short.
constexpr DWORD kFileBufferChars = 4 * 32768;

void AppendFilter(std::wstring& filter, UINT nameId, LPCWSTR pattern)
{
    filter += LoadResourceText(nameId);
    filter += L'\0';
    filter += pattern;
    filter += L'\0';
}

// The filter list of the request's kinds of file and then all files ("*.*"),
// each text ended by a zero and the list by one more.
std::wstring MakeFileFilter(const FILEREQUEST& request)
{
    std::wstring filter;
    AppendFilter(filter, request.filterNameId, request.pattern);
    for (size_t i = 0; i < request.moreFilterCount; ++i)
        AppendFilter(filter, request.moreFilters[i].nameId, request.moreFilters[i].pattern);
    filter += LoadResourceText(IDS_FILTER_ALL);
    filter += L'\0';
    filter += L"*.*";
    filter += L'\0';  // the string's own terminator ends the list
    return filter;
}

// Reads the common dialog's error after it returned without a file. A cancel
// (error 0) is success: TRUE, nothing set. Otherwise sets the last error the
// user is shown and returns FALSE.
BOOL SetCommonDialogLastError()
{
    switch (GetCommonDialogError()) {
    case 0: return TRUE;
    case CDERR_INITIALIZATION:
    case CDERR_LOADSTRFAILURE:
    case CDERR_LOADRESFAILURE:
    case CDERR_MEMALLOCFAILURE:
    case CDERR_MEMLOCKFAILURE:
    case FNERR_SUBCLASSFAILURE: SetLastError(ERROR_NOT_ENOUGH_MEMORY); break;
    case FNERR_INVALIDFILENAME: SetLastError(ERROR_FILE_NOT_FOUND); break;
    case FNERR_BUFFERTOOSMALL: SetLastError(ERROR_INSUFFICIENT_BUFFER); break;
    default: SetLastError(ERROR_INVALID_DATA); break;
    }
    return FALSE;
}

// The paths in a multiple selection's answer: one full path, or a folder and
// then the names chosen in it, each ended by a zero and the list by one more.
void SplitSelection(const std::wstring& answer, std::vector<std::wstring>& paths)
{
    const std::wstring first = answer.c_str();
    const DWORD attributes = GetFileAttributesW(SystemPath(first.c_str()).c_str());
    // A path whose attributes can't be read is one file: reading it tells the user what is wrong.
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        paths.push_back(first);
        return;
    }
    std::wstring folder = first;
    // The root folder of a drive already ends in a backslash.
    if (folder.empty() || folder.back() != L'\\') folder += L'\\';
    for (size_t at = first.size() + 1; at < answer.size() && answer[at]; at = answer.find(L'\0', at) + 1)
        paths.push_back(folder + (answer.c_str() + at));
}

}  // namespace

BOOL AskForFiles(HWND owner, const FILEREQUEST& request, std::vector<std::wstring>& paths, DWORD* filterIndex)
{
    paths.clear();
    const std::wstring filter = MakeFileFilter(request);
    const std::wstring title = LoadResourceText(request.titleId);
    // Two zeros past what the dialog may fill, so that reading the answer
    // always stops inside the buffer.
    std::wstring answer(kFileBufferChars + 2, L'\0');
    if (request.initialName) answer.replace(0, std::wcslen(request.initialName), request.initialName);

    OPENFILENAMEW ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.hInstance = appInstance;
    ofn.lpstrFilter = filter.c_str();
    ofn.lpstrFile = &answer[0];
    ofn.nMaxFile = kFileBufferChars;
    ofn.lpstrTitle = title.c_str();
    ofn.lpstrDefExt = request.defaultExtension;
    ofn.Flags = request.flags;
    const BOOL chosen = request.save ? ShowSaveDialog(&ofn) : ShowOpenDialog(&ofn);
    if (!chosen) return SetCommonDialogLastError();
    answer[kFileBufferChars] = answer[kFileBufferChars + 1] = L'\0';
    if (filterIndex) *filterIndex = ofn.nFilterIndex;

    if (request.flags & OFN_ALLOWMULTISELECT)
        SplitSelection(answer, paths);
    else
        paths.push_back(answer.c_str());
    return TRUE;
}
