// window/dialog_dpi.h - the main dialog at the DPI of the screen it is on:
// what the dialog manager does not scale by itself.
#pragma once

#include <windows.h>

// Sizes the dialog's parts that are not in dialog units for `dpi`: the font
// of the list and the combo boxes, the colour box's item height, and the side
// of the items' previews, which fill the preview's frame. Called when the
// dialog is made and when it moves to a screen of another DPI.
void FitDialogToDpi(HWND dialog, UINT dpi);

// The side of the items' previews in the dialog: its preview control's square.
int PreviewFrameSide(HWND dialog);
