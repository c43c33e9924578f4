// model/colors.h - the transparent colours an item can choose by index.
#pragma once

#include <windows.h>

struct COLORENTRY {
    COLORREF color;
    const wchar_t* name;
};

constexpr int kCustomColorIndex = 16;

// Rows 0-15 are the named colours; row 16 is "Custom...", whose colour each
// document keeps (the table's is black).
extern const COLORENTRY transparentColors[17];

// The colour of a colour index, `customColor` for row 16; indexes outside the
// table give black.
COLORREF GetIndexColor(int index, COLORREF customColor);
