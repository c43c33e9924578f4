// document/failure.cpp
#include "document/failure.h"

#include <cwchar>

#include "document/display_title.h"
#include "document/resource_text.h"
#include "model/system_path.h"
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

bool SameTitle(const std::wstring& a, const std::wstring& b)
{
    return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

// A file by its title, unless another file of the command shares it.
std::wstring FileName(const std::wstring& path, const std::vector<std::wstring>& batch)
{
    const std::wstring title = GetDisplayTitle(path.c_str());
    for (const std::wstring& other : batch)
        if (other != path && SameTitle(GetDisplayTitle(other.c_str()), title)) return path;
    return title;
}

std::wstring SubjectName(const FAILURE& failure, const std::vector<std::wstring>& batch)
{
    switch (failure.subjectKind) {
    case SUBJECT_FILE: return FileName(failure.subject, batch);
    case SUBJECT_TARGET: {
        // Whatever folder it was given in, so that the user finds it.
        const std::wstring full = FullPath(failure.subject.c_str());
        return full.empty() ? failure.subject : full;
    }
    default: return failure.subject;
    }
}

void RemoveLineBreaks(std::wstring& text)
{
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r')) text.pop_back();
}

}  // namespace

FAILURE ReasonFailure(DWORD reason)
{
    FAILURE failure;
    failure.reason = reason;
    return failure;
}

FAILURE SubjectFailure(UINT message, SUBJECTKIND kind, const std::wstring& subject, DWORD reason)
{
    FAILURE failure;
    failure.message = message;
    failure.subjectKind = kind;
    failure.subject = subject;
    failure.reason = reason;
    return failure;
}

FAILURE ItemFailure(const std::wstring& title, DWORD reason)
{
    return SubjectFailure(IDS_ERR_ITEMFAILED, SUBJECT_ITEM, title, reason);
}

DWORD LastErrorOrNoMemory()
{
    const DWORD error = GetLastError();
    return error ? error : ERROR_NOT_ENOUGH_MEMORY;
}

std::wstring ReasonText(DWORD reason, bool whole)
{
    std::wstring text = SystemErrorText(reason);
    if (text.empty()) {
        // String ids are 16 bits: a larger negated value would alias an unrelated string.
        const DWORD id = 0u - reason;
        if (id >= 1 && id <= 0xFFFF && id != IDS_ERRORCODE) text = LoadResourceText(id);
    }
    if (text.empty()) {
        wchar_t hex[16] = L"";
        std::swprintf(hex, 16, L"%08lX", static_cast<unsigned long>(reason));
        text = FormatText(IDS_ERRORCODE, {std::to_wstring(static_cast<long>(reason)), hex});
    }
    if (!whole) RemoveLineBreaks(text);
    return text;
}

std::wstring FailureText(const FAILURE& failure, const std::vector<std::wstring>& batch)
{
    if (!failure.message) return ReasonText(failure.reason, true);
    std::wstring text = FormatText(failure.message, {SubjectName(failure, batch),
                                                     failure.reason ? ReasonText(failure.reason) : std::wstring(),
                                                     failure.detail});
    RemoveLineBreaks(text);
    return text;
}
