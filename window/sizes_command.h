// window/sizes_command.h - the command "生成标准尺寸...": the standard sizes the
// user picks from the selected item become new items in its place.
#pragma once

#include <windows.h>

// Asks for the sizes (app/sizes_dialog.h), makes them, inserts them where the
// selected item stands, largest first, removes that item if asked, and
// selects the last new one. An item without its mask, or smaller than every
// size, is refused in an error box that names it by its title. TRUE when
// done, cancelled, refused, or nothing is selected; FALSE with the last error
// set, and the list as it was. Throws std::bad_alloc when memory runs out,
// also with the list as it was.
BOOL MakeStandardSizes(HWND dialog);
