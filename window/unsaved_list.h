// window/unsaved_list.h - the question before a list with work that was never
// written is dropped.
#pragma once

#include <windows.h>

// True when the dialog's list may go: nothing is unsaved, or the user said Yes.
bool ConfirmDiscardList(HWND dialog);
