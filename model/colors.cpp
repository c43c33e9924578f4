// model/colors.cpp
#include "model/colors.h"

const COLORENTRY transparentColors[17] = {
    {RGB(0, 0, 0), L"Black"},       {RGB(255, 255, 255), L"White"}, {RGB(128, 128, 128), L"Gray"},
    {RGB(192, 192, 192), L"Silver"}, {RGB(128, 0, 0), L"Maroon"},    {RGB(255, 0, 0), L"Red"},
    {RGB(128, 128, 0), L"Olive"},   {RGB(255, 255, 0), L"Yellow"},  {RGB(0, 128, 0), L"Green"},
    {RGB(0, 255, 0), L"Lime"},      {RGB(0, 128, 128), L"Teal"},    {RGB(0, 255, 255), L"Aqua"},
    {RGB(0, 0, 128), L"Navy"},      {RGB(0, 0, 255), L"Blue"},      {RGB(128, 0, 128), L"Purple"},
    {RGB(255, 0, 255), L"Fuchsia"}, {RGB(0, 0, 0), L"Custom..."},
};

COLORREF GetIndexColor(int index, COLORREF customColor)
{
    // Tested first, so the black stored in row 16 is never returned as a colour.
    if (index == kCustomColorIndex) return customColor;
    // The range is checked before the table is read. An index of -1 or 17 gives the same black as
    // row 0, so callers can't tell a bad index by the result.
    return index >= 0 && index < kCustomColorIndex ? transparentColors[index].color : RGB(0, 0, 0);
}
