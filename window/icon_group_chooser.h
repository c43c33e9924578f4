// window/icon_group_chooser.h - the small dialog that asks which of a program's
// icon groups to add.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "icon/program_icons.h"

// A group as the chooser lists it: its name or number, then its sizes
// ("1：16 × 16 (4 位), 32 × 32 (32 位)"), as its directory gives them.
std::wstring DescribeIconGroup(const ICONGROUP& group);

// Shows the chooser with the groups, the first one selected. TRUE with the
// index of the chosen group, or with -1 when the user cancelled; FALSE, with
// the last error set, when the dialog could not be shown.
BOOL ChooseIconGroup(HWND owner, const std::vector<ICONGROUP>& groups, int* chosen);

// ChooseIconGroup as a chooser for ReadAddedFile, `owner` being the window:
// the index, or -1 with the last error 0 when the user cancelled, else set.
int AskForIconGroup(void* owner, const std::vector<ICONGROUP>& groups);
