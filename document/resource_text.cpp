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
