// app/add_files.h - images enter the list: the Open dialog, dropped files and
// the command line all end in AddImageFile. Each changes the list and list box
// 101; the dialog refreshes its other controls afterwards.
#pragma once

#include <windows.h>
#include <shellapi.h>

// Shows the Open dialog and adds every chosen file. FALSE, with the last error
// set, only when the dialog itself failed; a cancel is TRUE.
BOOL OpenImageFiles(HWND dialog);

// Reads one file, by its content, and adds it; an unreadable file gets its own
// error box.
void AddImageFile(HWND dialog, LPCWSTR path);

// Adds every file of a drop, in order, and releases the drop.
void AddDroppedFiles(HWND dialog, HDROP drop);
