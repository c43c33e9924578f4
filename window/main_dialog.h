// window/main_dialog.h - the program's one window. Commands change its document;
// the dialog then refreshes its controls from it.
#pragma once

#include <windows.h>

// The dialog procedure. WM_INITDIALOG's lParam is a MAINDIALOGDATA
// (window/dialog_document.h): the document the dialog shows and changes, and
// the files to add at once.
INT_PTR CALLBACK MainDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Shows the list and its selected item in every control; changes nothing in them.
void UpdateControls(HWND dialog);

// The image list's context menu; (x, y) in screen coordinates, both -1 from the keyboard.
void ShowListContextMenu(HWND dialog, HWND window, int x, int y);
