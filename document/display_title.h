// document/display_title.h
#pragma once

#include <windows.h>

#include <string>

// The name of a file as the user's system shows it, without its folder.
std::wstring GetDisplayTitle(LPCWSTR path);
