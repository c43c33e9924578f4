// document/resource_text.h - texts of the program's string table.
#pragma once

#include <windows.h>

#include <string>

// The text of string `id`, whole; empty when the table has none.
std::wstring LoadResourceText(UINT id);
