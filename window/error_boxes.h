// window/error_boxes.h - the window's error boxes: a failure as FailureText
// tells it, or the last error.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "document/failure.h"

// Shows the failure in a box owned by `owner`, with the system's caption:
// `type` is the box's icon and buttons. `batch` holds the files of the command
// it happened in.
void ShowFailure(HWND owner, const FAILURE& failure, const std::vector<std::wstring>& batch = {},
                 UINT type = MB_ICONERROR | MB_OK);

// Shows the thread's last-error value in an error box owned by `owner`; does
// nothing when it is 0. Negative values name the string that holds the message.
void ShowLastError(HWND owner);
