// app/file_messages.cpp
#include "app/file_messages.h"

#include "app/list_commands.h"
#include "app/modal_services.h"
#include "app/resources/resource.h"
#include "app/string_box.h"
#include "model/system_path.h"

namespace {

// Chooses and fills the texts shown for files that could not be added. FileErrorText picks the
// message from the reader's error or from what the system says of the path, and FileMessage puts
// the file's name into it. How a name is written depends on this pointer to the current batch,
// which SCOPEDFILEBATCH sets and restores; the vector belongs to the caller and must outlive that
// scope.
const std::vector<std::wstring>* batch = nullptr;

// Ignores case: "A.bmp" and "a.BMP" are the same title.
bool SameTitle(const std::wstring& a, const std::wstring& b)
{
    return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

// Which message a file that no reader took gets, from what the system says of it.
UINT FileErrorMessage(LPCWSTR path)
{
    const std::wstring systemPath = SystemPath(path);
    const DWORD attributes = GetFileAttributesW(systemPath.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        switch (GetLastError()) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_PATHNAME:
        case ERROR_INVALID_DRIVE: return IDS_ERR_FILEMISSING;
        default: return IDS_ERR_FILEUNREADABLE;
        }
    }
    // Tested before opening, since CreateFileW without backup semantics fails on a folder, which
    // would then be called unreadable.
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return IDS_ERR_NOTANIMAGE;
    HANDLE file = CreateFileW(systemPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return IDS_ERR_FILEUNREADABLE;
    CloseHandle(file);
    return IDS_ERR_NOTANIMAGE;
}

}  // namespace

// The former batch is kept so that an inner scope gives it back when it ends.
SCOPEDFILEBATCH::SCOPEDFILEBATCH(const std::vector<std::wstring>& paths) : previous(batch) { batch = &paths; }
SCOPEDFILEBATCH::~SCOPEDFILEBATCH() { batch = previous; }

std::wstring FileNameForMessage(LPCWSTR path)
{
    const std::wstring title = GetDisplayTitle(path);
    // With C:\a\x.bmp and D:\b\X.bmp in one batch, each is named by its full path. The same path
    // given twice is no clash and keeps its short title.
    if (batch)
        for (const std::wstring& other : *batch)
            if (other != path && SameTitle(GetDisplayTitle(other.c_str()), title)) return path;
    return title;
}

std::wstring FileMessage(UINT id, LPCWSTR path)
{
    std::wstring text = LoadResourceText(id);
    const size_t at = text.find(L"%s");
    if (at != std::wstring::npos) text.replace(at, 2, FileNameForMessage(path));
    return text;
}

std::wstring SkippedEntriesText(LPCWSTR path, uint32_t count)
{
    std::wstring text = LoadResourceText(IDS_SKIPPED_ENTRIES);
    // The count first: a file name may hold a "%u" of its own.
    const size_t number = text.find(L"%u");
    if (number != std::wstring::npos) text.replace(number, 2, std::to_wstring(count));
    const size_t name = text.find(L"%s");
    if (name != std::wstring::npos) text.replace(name, 2, FileNameForMessage(path));
    return text;
}

std::wstring FileErrorText(LPCWSTR path, DWORD readerError)
{
    // Only the reader knows that a limit was passed, so that code is taken as it is; for others
    // the path is examined afresh.
    const UINT id = readerError == static_cast<DWORD>(-IDS_ERR_TOOLARGE) ? IDS_ERR_FILETOOLARGE : FileErrorMessage(path);
    return FileMessage(id, path);
}

void ShowFileError(HWND owner, LPCWSTR path, DWORD readerError)
{
    ShowMessageBox(owner, FileErrorText(path, readerError).c_str(), nullptr, MB_ICONERROR);
}
