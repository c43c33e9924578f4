// icon/program_icons.h - the icons inside a Windows program or library held in
// memory, read as data (never loaded, never run, of any machine): its icon
// groups in resource order, and one group read into entries as an icon file's
// are.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "icon/icon_reader.h"

// One size an icon group holds, as its directory gives it (0 there is 256).
struct ICONGROUPSIZE {
    int width, height, bitCount;
};

// An icon group (RT_GROUP_ICON) by name or number.
struct ICONGROUP {
    std::wstring name;  // empty for a group with a number
    WORD id = 0;        // the number, when `name` is empty
    std::vector<ICONGROUPSIZE> sizes;
};

// The program's icon groups in resource order (named ones first, then by
// number): the first is the one Explorer shows. Groups whose directory is not
// sound are left out. FALSE when the bytes are not a sound program or none of
// its icon groups is (-IDS_ERR_BADIMAGE), when a sound program holds no icon
// group (-IDS_ERR_NOICONS); ERROR_NOT_ENOUGH_MEMORY when the list can't grow.
BOOL ListIconGroups(const unsigned char* bytes, size_t size, std::vector<ICONGROUP>& groups);

// Reads one of the program's icon groups. Each entry's record is the group's
// record with its size taken from the icon resource, and its bytes are that
// resource's. Returns and sets errors as ReadIconBytes does, and as
// ListIconGroups for bytes that are not a program.
BOOL ReadIconGroup(const unsigned char* bytes, size_t size, const ICONGROUP& group, ICONENTRIES& icon);
