// icon/icon_file.h - the icon file: header, directory and the entries' data.
#pragma once

#include <windows.h>

#include <vector>

#include "icon/icon_entry.h"

// The 6-byte header and the 16-byte directory records of the entries. FALSE
// with ERROR_FILE_TOO_LARGE when the count or the offsets don't fit the format.
BOOL MakeIconDirectory(const std::vector<BUILTENTRY>& entries, std::vector<unsigned char>& directory);

// Writes the icon file at `path`, of any length. The whole file is written
// beside the target first and then takes its place in one step, so that a
// failure leaves an existing file as it was. FALSE with the last error set on
// failure.
BOOL WriteIconFile(LPCWSTR path, const std::vector<BUILTENTRY>& entries);
