// document/suggested_name.cpp
#include "document/suggested_name.h"

#include <algorithm>
#include <cwchar>


namespace {

// Without what follows the last dot, unless a space follows it too: as the
// shell finds an extension.
void RemoveExtension(std::wstring& name)
{
    const size_t dot = name.rfind(L'.');
    if (dot != std::wstring::npos && dot > 0 && name.find(L' ', dot) == std::wstring::npos) name.erase(dot);
}

bool NotInFileNames(wchar_t c) { return c < 32 || std::wcschr(L"\\/:*?\"<>|", c); }

// Names the system keeps for devices, whatever extension follows them.
bool IsDeviceName(const std::wstring& name)
{
    std::wstring stem = name.substr(0, name.find(L'.'));
    while (!stem.empty() && stem.back() == L' ') stem.pop_back();
    for (const wchar_t* device : {L"CON", L"PRN", L"AUX", L"NUL"})
        if (CompareStringOrdinal(stem.c_str(), -1, device, -1, TRUE) == CSTR_EQUAL) return true;
    if (stem.size() != 4 || stem[3] < L'1' || stem[3] > L'9') return false;
    return CompareStringOrdinal(stem.c_str(), 3, L"COM", 3, TRUE) == CSTR_EQUAL ||
           CompareStringOrdinal(stem.c_str(), 3, L"LPT", 3, TRUE) == CSTR_EQUAL;
}

}  // namespace

std::wstring SuggestedFileName(const ICONDOCUMENT& document)
{
    const std::wstring& written = document.writtenPath;
    // The whole path: the dialog opens in that file's folder.
    if (!written.empty()) return written;
    if (document.items.empty()) return std::wstring();

    std::wstring name = document.items[0].name.fileTitle;
    RemoveExtension(name);
    name.erase(std::remove_if(name.begin(), name.end(), NotInFileNames), name.end());
    // The system drops dots and spaces at a name's end; a space before it is easily missed.
    while (!name.empty() && (name.back() == L'.' || name.back() == L' ')) name.pop_back();
    name.erase(0, name.find_first_not_of(L' '));
    if (name.empty() || IsDeviceName(name)) return std::wstring();
    return name + L".ico";
}
