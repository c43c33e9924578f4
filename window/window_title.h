// window/window_title.h - the main window's title: the program's name, after
// the name of the file last created, with a mark while the list holds work
// not written to a file yet.
#pragma once

#include <windows.h>

#include <string>

// "*app.ico - Pictavor ver. 2.7", "app.ico - Pictavor ver. 2.7", "*Pictavor
// ver. 2.7" or the name alone; `target` is a full path, or empty.
std::wstring MakeWindowTitle(const std::wstring& programName, const std::wstring& target, bool unsaved);

// Shows the title the dialog's document and its last target give; only a change is set.
void ShowWindowTitle(HWND dialog);
