// app/string_box.h - texts of the string table, and the error box that shows one.
#pragma once

#include <windows.h>

#include <string>

// The text of string `id`, whole; empty when the table has none.
std::wstring LoadResourceText(UINT id);

// Shows string `id` in an error box owned by `owner`, with the system's caption.
void ShowStringBox(HWND owner, UINT id);
