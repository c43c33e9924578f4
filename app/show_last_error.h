// app/show_last_error.h
#pragma once

#include <windows.h>

#include <string>

// Shows the thread's last-error value in an error box owned by `owner`; does
// nothing when it is 0. Negative values name the string that holds the message.
void ShowLastError(HWND owner);

// The text the box above shows for `error`.
std::wstring LastErrorText(DWORD error);
