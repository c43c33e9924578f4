// window/edge_radio.h
#pragma once

#include <windows.h>

// Subclass of the edge-pixel radio button: the corner combo box lies inside
// the button's label and is painted again after every paint of the button.
LRESULT CALLBACK EdgeRadioProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
