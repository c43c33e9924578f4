// window/window_text.cpp
#include "window/window_text.h"

// Reads text in two steps, first the length and then the characters, into a buffer with room for
// the terminating null, and cuts the string to the count really copied. The setter uses the same
// read to compare.
std::wstring WindowString(HWND window)
{
    const int length = GetWindowTextLengthW(window);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window, &text[0], length + 1)));
    return text;
}

void SetWindowStringIfChanged(HWND window, const std::wstring& text)
{
    if (WindowString(window) != text) SetWindowTextW(window, text.c_str());
}

std::wstring ListRowText(HWND list, WPARAM row)
{
    const LRESULT length = SendMessageW(list, LB_GETTEXTLEN, row, 0);
    if (length == LB_ERR || length <= 0) return std::wstring();
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const LRESULT got = SendMessageW(list, LB_GETTEXT, row, reinterpret_cast<LPARAM>(&text[0]));
    // LB_ERR is negative, so a failed read gives an empty string.
    text.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return text;
}
