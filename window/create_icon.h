// window/create_icon.h - the Create command: the Save dialog, then the icon file.
#pragma once

#include <windows.h>

#include <vector>

#include "model/icon_item.h"

// Asks for the file name and writes every item of the list as one icon file.
// With an image larger than 256 pixels on a side it first asks whether to go
// on. TRUE when written and when the user cancelled or said no; FALSE with
// the last error set. `written`, when given, tells a written file from a cancel.
BOOL CreateIconFile(HWND owner, bool* written = nullptr);
