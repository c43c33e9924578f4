// window/error_boxes.h - the error boxes of the window: a reason about one
// item, or the last error.
#pragma once

#include <windows.h>

#include <string>

// Shows the text of `error` after the item's title ("“title”：reason") in an
// error box owned by `owner`, with the system's caption: among many items the
// user learns which one. Negative values name the string that holds the reason.
void ShowItemError(HWND owner, const std::wstring& title, DWORD error);

// Shows the thread's last-error value in an error box owned by `owner`; does
// nothing when it is 0. Negative values name the string that holds the message.
void ShowLastError(HWND owner);

