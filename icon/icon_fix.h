// icon/icon_fix.h - an icon or cursor file mended as each rule's fix says,
// its other entries kept byte for byte.
#pragma once

#include <windows.h>

#include <vector>

#include "icon/icon_check.h"
#include "model/byte_reader.h"

// Writes into `fixed` the icon or cursor file held in `file`, mended: entries
// outside the file, overlapping, unreadable or repeated are left out; PNG
// entries not in 8-bit RGBA and 256-pixel bitmaps are written as 8-bit RGBA
// PNG, smaller PNG entries as 32-bit bitmaps, the same pixels as Windows draws
// them; a bitmap's height field, absent mask or mask that disagrees with its
// alpha is mended; a record that disagrees with its entry is made from it; a
// hot spot outside its entry is moved to its nearest pixel. Every other entry
// keeps its record and bytes. The findings no fix mends are appended to
// `unfixed`. FALSE with the last error set when the file is no icon or cursor
// with an entry to keep (-IDS_ERR_BADIMAGE) or memory ran out.
BOOL FixIconFileBytes(BYTESPAN file, std::vector<unsigned char>& fixed, std::vector<ICONFINDING>& unfixed);
