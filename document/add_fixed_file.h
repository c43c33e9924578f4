// document/add_fixed_file.h - a file added with its entries mended: what the
// command line's --fix adds in place of the file as it is.
#pragma once

#include <windows.h>

#include <vector>

#include "document/add_file.h"
#include "icon/icon_check.h"

// As AddFileToDocument (without a chooser: a program gives its first icon
// group), but an icon's or a cursor's entries are those FixIconFileBytes
// (icon/icon_fix.h) writes: each flagged entry mended, every other kept byte
// for byte, and all written back as read. The findings no fix mends, and every
// finding of an animated cursor or a program (which are added as they are),
// are appended to `unfixed`.
OUTCOME AddFixedFileToDocument(ICONDOCUMENT& document, LPCWSTR path, ADDRESULT* result, FAILURE* failure,
                               std::vector<ICONFINDING>& unfixed);
