// commandline/command_line_check.h - --check: each file's findings, one line
// each, and --fix's word on what it leaves as it was.
#pragma once

#include <string>

#include "commandline/command_line_args.h"
#include "icon/icon_check.h"

// Checks each file of the request (its images) and appends a line per finding
// to `out`: "FILE: ENTRY: RULE: TEXT". CLIEXIT_WRITTEN when nothing was found,
// CLIEXIT_FOUND when something was; a file that can't be read is a finding.
// Only running out of memory is told in `messages` (CLIEXIT_NOT_WRITTEN).
int CheckFilesFromCommandLine(const CLIREQUEST& request, std::wstring& out, std::wstring& messages);

// A finding's line as --check writes it, with its line break.
std::wstring FindingLine(const std::wstring& path, const ICONFINDING& finding);

// The line --fix writes to standard error for a finding it does not mend.
std::wstring UnfixedFindingLine(const std::wstring& path, const ICONFINDING& finding);
