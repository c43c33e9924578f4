// window/window_text.h - a window's or a list row's whole text, read and set.
#pragma once

#include <windows.h>

#include <string>

// The window's text, whole, of any length.
std::wstring WindowString(HWND window);

// Sets the text only when it differs: under Wine a control told its text
// again draws itself again all the same.
void SetWindowStringIfChanged(HWND window, const std::wstring& text);

// The text of a list box's row, whole; empty for a row that isn't there.
std::wstring ListRowText(HWND list, WPARAM row);
