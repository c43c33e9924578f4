// model/colors.cpp
#include "model/colors.h"

COLORENTRY transparentColors[17] = {
    {RGB(0, 0, 0), "Black"},       {RGB(255, 255, 255), "White"}, {RGB(128, 128, 128), "Gray"},
    {RGB(192, 192, 192), "Silver"}, {RGB(128, 0, 0), "Maroon"},    {RGB(255, 0, 0), "Red"},
    {RGB(128, 128, 0), "Olive"},   {RGB(255, 255, 0), "Yellow"},  {RGB(0, 128, 0), "Green"},
    {RGB(0, 255, 0), "Lime"},      {RGB(0, 128, 128), "Teal"},    {RGB(0, 255, 255), "Aqua"},
    {RGB(0, 0, 128), "Navy"},      {RGB(0, 0, 255), "Blue"},      {RGB(128, 0, 128), "Purple"},
    {RGB(255, 0, 255), "Fuchsia"}, {RGB(0, 0, 0), "Custom..."},
};

COLORREF& customColor = transparentColors[kCustomColorIndex].color;

COLORREF GetIndexColor(int index)
{
    return index >= 0 && index <= kCustomColorIndex ? transparentColors[index].color : RGB(0, 0, 0);
}
