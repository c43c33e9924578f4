// app/main_dialog.h - the program's one window. Commands change the list and
// its items; the dialog then refreshes its controls from them.
#pragma once

#include <windows.h>

// The dialog procedure. WM_INITDIALOG's lParam is a command line whose files
// are added (the program's own), or null for none.
INT_PTR CALLBACK MainDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Shows the list and its selected item in every control; changes nothing in them.
void UpdateControls(HWND dialog);

// The image list's context menu; (x, y) in screen coordinates, both -1 from the keyboard.
void ShowListContextMenu(HWND dialog, HWND window, int x, int y);
