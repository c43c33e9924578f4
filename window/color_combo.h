// window/color_combo.h - choosing the transparent colour: the owner-drawn colour
// combo box, the custom colour and picking a colour from the preview.
#pragma once

#include <windows.h>

// The colour box's items are as high as "Ag" in its font and four pixels
// more, both at `dpi`.
int ColorItemHeight(UINT dpi);
void MeasureColorItem(HWND dialog, MEASUREITEMSTRUCT* measure);
void DrawColorItem(HWND dialog, const DRAWITEMSTRUCT* draw);

// Lets the user set the document's custom colour in the colour dialog and
// shows its new swatch at once. False when the user cancelled: nothing changed.
bool ChooseCustomColor(HWND dialog);

// Sets the selected item's colour from the pixel under the mouse in the preview.
void PickColorFromPreview(HWND dialog);
