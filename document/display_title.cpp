// document/display_title.cpp
#include "document/display_title.h"

#include <commdlg.h>

#include <cwchar>

std::wstring GetDisplayTitle(LPCWSTR path)
{
    // GetFileTitleW answers a buffer that is too small with the size it needs
    // and leaves the buffer as it was.
    std::wstring title(MAX_PATH, L'\0');
    short result = GetFileTitleW(path, &title[0], static_cast<WORD>(title.size()));
    if (result > 0) {
        title.assign(static_cast<size_t>(result) + 1, L'\0');
        result = GetFileTitleW(path, &title[0], static_cast<WORD>(title.size()));
    }
    if (result == 0) {
        title.resize(std::wcslen(title.c_str()));
        return title;
    }
    // The system refuses names with brackets in them; such a name is shown as
    // it stands after its folder.
    const std::wstring whole(path);
    const std::wstring name = whole.substr(whole.find_last_of(L"\\/:") + 1);
    return name.empty() ? whole : name;
}
