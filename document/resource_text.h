// document/resource_text.h - texts of the program's string table, with their
// inserts filled in: the one way every message, title and line is made.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// The text of string `id`, whole; empty when the table has none.
std::wstring LoadResourceText(UINT id);

// `format` with "%1" to "%9" replaced by the inserts of those numbers (an
// insert that is not given is left out) and "%%" by "%". One pass: a "%" in an
// insert, a file name's say, is put in as it stands.
std::wstring FormatInserts(const std::wstring& format, const std::vector<std::wstring>& inserts);

// String `id` with its inserts filled in, as FormatInserts does.
std::wstring FormatText(UINT id, const std::vector<std::wstring>& inserts = {});
