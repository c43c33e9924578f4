// window/create_icon.h - the Create command: the Save dialog, then the icon file.
#pragma once

#include <windows.h>

#include <vector>

#include "model/icon_item.h"

// Asks for the file name, offering the file last written or a name from the
// first item (document/suggested_name.h), and writes every item of the list as
// one icon, cursor or animated cursor file. With images larger than 256 pixels
// on a side it first asks whether to go on, naming them. An item that can't
// be built, or a file that can't be written, is told in a box naming the item
// or the file's full path. TRUE when written, when the user cancelled or said
// no and when the failure was told; FALSE with the last error set when a
// dialog failed. A written file is the document's as last written, and the
// file the next Create offers.
BOOL CreateIconFile(HWND owner);
