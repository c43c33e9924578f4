// document/file_messages.cpp
#include "document/file_messages.h"

#include "document/display_title.h"
#include "document/error_text.h"
#include "document/resource_text.h"
#include "resources/resource.h"

namespace {

bool SameTitle(const std::wstring& a, const std::wstring& b)
{
    return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

// Which message a file that no reader took gets, from the reason the reader
// gave: the system's, when the file could not be opened, else the program's own.
UINT FileErrorMessage(DWORD readerError)
{
    switch (readerError) {
    case static_cast<DWORD>(-IDS_ERR_TOOLARGE): return IDS_ERR_FILETOOLARGE;
    case static_cast<DWORD>(-IDS_ERR_NOICONS): return IDS_ERR_NOICONS;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_DRIVE: return IDS_ERR_FILEMISSING;
    // Read, but the program ran out while decoding it: told as not an image.
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return IDS_ERR_NOTANIMAGE;
    default:
        // The program's own reasons are negated string ids; any other is the system's for a file it could not open.
        return readerError > 0xFFFF0000u ? IDS_ERR_NOTANIMAGE : IDS_ERR_FILEUNREADABLE;
    }
}

}  // namespace

std::wstring FileNameForMessage(LPCWSTR path, const std::vector<std::wstring>& batch)
{
    const std::wstring title = GetDisplayTitle(path);
    for (const std::wstring& other : batch)
        if (other != path && SameTitle(GetDisplayTitle(other.c_str()), title)) return path;
    return title;
}

std::wstring FileMessage(UINT id, LPCWSTR path, const std::vector<std::wstring>& batch)
{
    std::wstring text = LoadResourceText(id);
    const size_t at = text.find(L"%s");
    if (at != std::wstring::npos) text.replace(at, 2, FileNameForMessage(path, batch));
    return text;
}

std::wstring SkippedEntriesText(LPCWSTR path, uint32_t count, const std::vector<std::wstring>& batch)
{
    std::wstring text = LoadResourceText(IDS_SKIPPED_ENTRIES);
    // The count first: a file name may hold a "%u" of its own.
    const size_t number = text.find(L"%u");
    if (number != std::wstring::npos) text.replace(number, 2, std::to_wstring(count));
    const size_t name = text.find(L"%s");
    if (name != std::wstring::npos) text.replace(name, 2, FileNameForMessage(path, batch));
    return text;
}

std::wstring FileErrorText(LPCWSTR path, DWORD readerError, const std::vector<std::wstring>& batch)
{
    return FileMessage(FileErrorMessage(readerError), path, batch);
}

std::wstring NamedReasonMessage(UINT id, const std::wstring& name, DWORD error)
{
    std::wstring text = LoadResourceText(id);
    size_t at = text.find(L"%s");
    if (at != std::wstring::npos) {
        text.replace(at, 2, name);
        at = text.find(L"%s", at + name.size());
        if (at != std::wstring::npos) text.replace(at, 2, LastErrorText(error));
    }
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r')) text.pop_back();
    return text;
}
