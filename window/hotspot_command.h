// window/hotspot_command.h - the context menu's "设置热点...": the selected
// item's hot spot, chosen in the hot spot dialog.
#pragma once

#include <windows.h>

// Shows the dialog for the selected item and gives the item the hot spot
// chosen. TRUE when done, cancelled or nothing is selected; FALSE with the
// last error when the item's picture or the dialog couldn't be made.
BOOL SetSelectedItemHotspot(HWND dialog);
