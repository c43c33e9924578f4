// commandline/console_output.cpp
#include "commandline/console_output.h"

#include <vector>

// Writes a text to a standard handle, choosing the form by what the handle is: UTF-16 for a
// console, UTF-8 for the rest. A failed write ends the output without a report to the caller.
void WriteStandardText(DWORD which, const std::wstring& text)
{
    if (text.empty()) return;
    HANDLE handle = GetStdHandle(which);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
    DWORD mode = 0;
    // GetConsoleMode succeeds only on a console, which makes it the test for one.
    if (GetConsoleMode(handle, &mode)) {
        // In pieces: old consoles refuse long writes.
        constexpr size_t kPiece = 8192;
        for (size_t at = 0; at < text.size(); at += kPiece) {
            const DWORD length = static_cast<DWORD>(text.size() - at < kPiece ? text.size() - at : kPiece);
            DWORD written = 0;
            if (!WriteConsoleW(handle, text.data() + at, length, &written, nullptr)) return;
        }
        return;
    }
    // The first call only measures. The length is passed explicitly, so no terminating zero is
    // counted or written.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                         nullptr);
    if (size <= 0) return;
    std::vector<char> utf8(static_cast<size_t>(size));
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), size, nullptr, nullptr);
    size_t at = 0;
    while (at < utf8.size()) {
        DWORD written = 0;
        // A pipe may take fewer bytes than offered, so the rest is offered again; a write of 0
        // bytes ends the loop, which would otherwise never advance.
        if (!WriteFile(handle, utf8.data() + at, static_cast<DWORD>(utf8.size() - at), &written, nullptr) || !written)
            return;
        at += written;
    }
}
