// window/error_boxes.h - the error boxes of the window: a string of the
// table, the last error, or why a file could not be read.
#pragma once

#include <windows.h>

// Shows string `id` in an error box owned by `owner`, with the system's caption.
void ShowStringBox(HWND owner, UINT id);

// Shows the thread's last-error value in an error box owned by `owner`; does
// nothing when it is 0. Negative values name the string that holds the message.
void ShowLastError(HWND owner);

// Tells the user why the file could not be read as an image. `readerError` is
// the last error the readers left: an image past the program's limits is told
// as such; otherwise the file itself is looked at.
void ShowFileError(HWND owner, LPCWSTR path, DWORD readerError);
