// document/resource_text.cpp
#include "document/resource_text.h"

std::wstring LoadResourceText(UINT id)
{
    // The string table is linked into the program itself (and into each test
    // program). With a length of zero LoadStringW gives the text where it lies
    // in the resource, which is not terminated, and its length.
    LPCWSTR text = nullptr;
    const int length = LoadStringW(GetModuleHandleW(nullptr), id, reinterpret_cast<LPWSTR>(&text), 0);
    return length > 0 && text ? std::wstring(text, static_cast<size_t>(length)) : std::wstring();
}

std::wstring FormatInserts(const std::wstring& format, const std::vector<std::wstring>& inserts)
{
    std::wstring text;
    text.reserve(format.size());
    for (size_t at = 0; at < format.size(); ++at) {
        const wchar_t c = format[at];
        const wchar_t next = at + 1 < format.size() ? format[at + 1] : L'\0';
        if (c == L'%' && next >= L'1' && next <= L'9') {
            const size_t number = static_cast<size_t>(next - L'1');
            if (number < inserts.size()) text += inserts[number];
            ++at;
        } else if (c == L'%' && next == L'%') {
            text += L'%';
            ++at;
        } else {
            text += c;
        }
    }
    return text;
}

std::wstring FormatText(UINT id, const std::vector<std::wstring>& inserts)
{
    return FormatInserts(LoadResourceText(id), inserts);
}
