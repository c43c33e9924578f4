// app/main_dialog.h - the program's one window.
#pragma once

#include <windows.h>

INT_PTR CALLBACK MainDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Rebuilds every control from the selected item of the image list.
void UpdateControls(HWND dialog);

// The image list's context menu; (x, y) in screen coordinates, both -1 from the keyboard.
void ShowListContextMenu(HWND dialog, HWND window, int x, int y);

// Index of the selected item, or -1 when none is selected.
int GetSelectedItemIndex(HWND dialog);
