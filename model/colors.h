// model/colors.h - the transparent colours an item can choose by index.
#pragma once

#include <windows.h>

struct COLORENTRY {
    COLORREF color;
    const wchar_t* name;
};

constexpr int kCustomColorIndex = 16;

// Rows 0-15 are the named colours; row 16 is the custom colour that every
// item on "Custom..." shares, black at start.
extern COLORENTRY transparentColors[17];
extern COLORREF& customColor;

// The colour of a colour index as it is now; indexes outside the table give black.
COLORREF GetIndexColor(int index);
