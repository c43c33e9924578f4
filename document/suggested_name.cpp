// document/suggested_name.cpp
#include "document/suggested_name.h"

#include <algorithm>
#include <cwchar>

#include "document/resource_text.h"
#include "resources/resource.h"

namespace {

// Whether `text` from `at` to its end is what `format` makes, each "%d" or
// "%u" standing for one or more digits.
bool MadeBy(const std::wstring& text, size_t at, const std::wstring& format)
{
    for (size_t f = 0; f < format.size();) {
        if (format[f] == L'%' && f + 1 < format.size() && (format[f + 1] == L'd' || format[f + 1] == L'u')) {
            const size_t digits = at;
            while (at < text.size() && text[at] >= L'0' && text[at] <= L'9') ++at;
            if (at == digits) return false;
            f += 2;
        } else {
            if (at >= text.size() || text[at] != format[f]) return false;
            ++at;
            ++f;
        }
    }
    return at == text.size();
}

// Takes off the end of `title` what string `id` adds after a name (its text
// after a leading "%ls"), keeping a name before it. True when there was one.
// The string table's own texts decide, so that a file's own "(1)" stays.
bool RemoveAddedPart(std::wstring& title, UINT id)
{
    std::wstring format = LoadResourceText(id);
    if (format.compare(0, 3, L"%ls") == 0) format.erase(0, 3);
    if (format.empty()) return false;
    for (size_t at = title.size(); at-- > 1;)
        if (MadeBy(title, at, format)) {
            title.erase(at);
            return true;
        }
    return false;
}

// The file's title an item's title was made from: an entry's size and depth,
// the sizes command's size (of a size, too), then an animated cursor's frame.
std::wstring FileTitleOf(std::wstring title)
{
    bool removed = true;
    while (removed)
        removed = RemoveAddedPart(title, IDS_SIZE_TITLE) || RemoveAddedPart(title, IDS_ENTRY_TITLE) ||
                  RemoveAddedPart(title, IDS_ENTRY_TITLE_PNG);
    RemoveAddedPart(title, IDS_FRAME_NAME);
    return title;
}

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

    std::wstring name = FileTitleOf(document.items[0].title);
    RemoveExtension(name);
    name.erase(std::remove_if(name.begin(), name.end(), NotInFileNames), name.end());
    // The system drops dots and spaces at a name's end; a space before it is easily missed.
    while (!name.empty() && (name.back() == L'.' || name.back() == L' ')) name.pop_back();
    name.erase(0, name.find_first_not_of(L' '));
    if (name.empty() || IsDeviceName(name)) return std::wstring();
    return name + L".ico";
}
