// window/error_boxes.h - the error boxes of the window: a string of the
// table, or the last error.
#pragma once

#include <windows.h>

// Shows string `id` in an error box owned by `owner`, with the system's caption.
void ShowStringBox(HWND owner, UINT id);

// Shows the thread's last-error value in an error box owned by `owner`; does
// nothing when it is 0. Negative values name the string that holds the message.
void ShowLastError(HWND owner);

