// commandline/command_line_list.h - --list: the entries of an icon, a cursor, an
// animated cursor's frames or a program's first icon group, one line each, for scripts.
#pragma once

#include <windows.h>

#include <string>

// Appends one line per entry to `out`:
//   index width height bits-per-pixel PNG|BMP bytes offset
// separated by single spaces, decimal; a program's entries are resources, not
// at an offset of the file, and show "-" there. The size and bits are the
// entry's own (its header's or its PNG's). The file is read as Add reads it:
// a file Add refuses is refused with Add's message, and an entry Add skips
// gets the line "index 无法读取，添加时跳过（REASON）" (REASON an ICONERR_ name
// without its prefix, e.g. ENTRY_OUTSIDE_FILE) and Add's warning in
// `messages`. A cursor's entry lines end with its hot spot " X,Y"; an animated
// cursor gives "frame N rate MS" (N from 1) before each frame's entry lines,
// whose offsets are within the frame's cursor. Returns the exit code; a
// message naming the file is appended to `messages` on failure.
// With `group` (a name or number, as --group gives it) a program's lines are
// that group's; a group the program lacks is refused, naming it.
int ListIconFile(LPCWSTR path, std::wstring& out, std::wstring& messages, const std::wstring& group = std::wstring());
