// document/error_text.cpp
#include "document/error_text.h"

#include <cwchar>

#include "document/resource_text.h"
#include "model/win32_holders.h"
#include "resources/resource.h"

namespace {

// The system's text for an error, whole; empty when it has none.
std::wstring SystemErrorText(DWORD error)
{
    // No insert arguments exist: a system text with %1 in it must come back as
    // it stands instead of reading arguments that are not there.
    LPWSTR text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr, error, 0,
        reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    ScopedLocalMemory owned(text);
    return length && text ? std::wstring(text, length) : std::wstring();
}

}  // namespace

std::wstring LastErrorText(DWORD error)
{
    std::wstring text = SystemErrorText(error);
    if (text.empty()) {
        // String ids are 16 bits: a larger negated value would alias an unrelated string.
        const DWORD id = 0u - error;
        if (id >= 1 && id <= 0xFFFF && id != IDS_ERRORCODE) text = LoadResourceText(id);
    }
    if (text.empty()) {
        wchar_t code[256] = L"";
        std::swprintf(code, 256, LoadResourceText(IDS_ERRORCODE).c_str(), static_cast<long>(error),
                      static_cast<unsigned long>(error));
        text = code;
    }
    return text;
}
