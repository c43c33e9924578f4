// document/write_program.h - a document written as the icon of an existing
// program or library: one icon group replaced, every other byte kept.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "document/failure.h"
#include "document/icon_document.h"
#include "icon/pe_resources.h"
#include "icon/program_icons.h"

// The group `name` asks for among the program's groups: a number of 1 to 65535,
// else a name, found whatever its case. Not found, a number stays that number
// and a name is taken in capitals, as resource compilers store names. An empty
// `name` is the program's first group (none: group 1).
RESOURCENAME ChooseProgramGroup(const std::vector<ICONGROUP>& groups, const std::wstring& name);

// The index of the group named so among `groups`, or -1.
int FindIconGroup(const std::vector<ICONGROUP>& groups, const RESOURCENAME& name);

// The icon groups of the program at `path`, in resource order (none for a
// program without icons). FALSE with the failure when it can't be read or is
// not a sound program.
BOOL ListProgramGroups(LPCWSTR path, std::vector<ICONGROUP>& groups, FAILURE* failure);

// Writes every item, in order, as the icon group `group` of the program at
// `path`, its entries as an icon file holds them; the program is replaced in
// one step or left as it was. FALSE with the failure: about an item that
// could not be built (FAILURE::item), about the program (read as a file:
// missing, damaged; or as the target: signed, resources that can't be
// rewritten, not writable).
BOOL WriteProgramDocument(const ICONDOCUMENT& document, LPCWSTR path, const RESOURCENAME& group, FAILURE* failure);
