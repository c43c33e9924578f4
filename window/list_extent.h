// window/list_extent.h - a list box that scrolls sideways as far as its
// longest text, so that every title can be read.
#pragma once

#include <windows.h>

// Sets the list box's horizontal extent to its widest text in its own font
// (the list needs WS_HSCROLL; the bar shows only while a text is wider than
// the list).
void FitListExtent(HWND list);

// The room a list box leaves beside its texts, in pixels: a text and this
// margin wider than the list is clipped.
int ListTextMargin();
