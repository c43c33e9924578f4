// window/icon_group_chooser.h - the small dialog that asks which of a program's
// icon groups to add.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "document/failure.h"
#include "icon/program_icons.h"

// A group as the chooser lists it: its name or number, then its sizes
// ("1：16 × 16 (4 位), 32 × 32 (32 位)"), as its directory gives them.
std::wstring DescribeIconGroup(const ICONGROUP& group);

// Shows the chooser with the groups, the first one selected. OUTCOME_DONE
// with the index of the chosen group, OUTCOME_CANCELLED, or OUTCOME_FAILED
// with the last error set when the dialog could not be shown.
OUTCOME ChooseIconGroup(HWND owner, const std::vector<ICONGROUP>& groups, size_t* chosen);

// ChooseIconGroup as a chooser for ReadAddedFile, `owner` being the window.
OUTCOME AskForIconGroup(void* owner, const std::vector<ICONGROUP>& groups, size_t* chosen);
