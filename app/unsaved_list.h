// app/unsaved_list.h - whether the list holds work that was never written,
// and the question before such a list is dropped.
#pragma once

#include <windows.h>

// Remembers the list as it is now as written (after Create, and when emptied).
void MarkListWritten();

// True when the list has items and differs from the one last written: images
// added, removed, moved, or settings that change the icon.
bool ListHasUnsavedWork();

// True when the list may go: nothing is unsaved, or the user said Yes.
bool ConfirmDiscardList(HWND dialog);
