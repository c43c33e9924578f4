// window/add_files.h - images enter the list: the Open dialog, dropped files
// and the files the program is started with all go through the document's
// AddFileToDocument. Each changes the document and list box 101; the dialog
// refreshes its other controls afterwards.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

// Shows the Open dialog and adds every chosen file. FALSE, with the last error
// set, only when the dialog itself failed; a cancel is TRUE.
BOOL OpenImageFiles(HWND dialog);

// Reads one file once and adds it, its content deciding: a BMP or PNG image
// becomes one item; an icon, a cursor or a program's icon group one item per
// entry (a program with several groups asks which). An unreadable file gets
// its own error box, an icon with unreadable entries one box saying so.
void AddImageFile(HWND dialog, LPCWSTR path);

// Adds the files in order, as one command: the messages name each by its
// title unless two of them share it.
void AddImageFiles(HWND dialog, const std::vector<std::wstring>& files);

// Adds every file of a drop, in order, and releases the drop.
void AddDroppedFiles(HWND dialog, HDROP drop);
