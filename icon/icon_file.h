// icon/icon_file.h - the icon or cursor file: header, directory and the entries' data.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "icon/icon_entry.h"
#include "model/byte_reader.h"

// The file's type, as its header stores it.
enum ICONFILETYPE : uint16_t {
    ICONFILE_ICON = 1,
    ICONFILE_CURSOR = 2,  // each record holds the entry's hot spot where an icon's holds planes and bit count
};

// The 6-byte header and the 16-byte directory records of the entries. FALSE
// with ERROR_FILE_TOO_LARGE when the count or the offsets don't fit the format.
BOOL MakeIconDirectory(const std::vector<BUILTENTRY>& entries, std::vector<unsigned char>& directory,
                       ICONFILETYPE type = ICONFILE_ICON);

// The whole file: the directory made by MakeIconDirectory, then each entry's
// bytes, as spans of the directory and the entries (which must outlive them).
void AppendIconFileParts(const std::vector<unsigned char>& directory, const std::vector<BUILTENTRY>& entries,
                         std::vector<BYTESPAN>& parts);

// Writes the icon or cursor file at `path`, of any length, through the safe
// replace of WriteFileReplacing. FALSE with the last error set on failure.
BOOL WriteIconFile(LPCWSTR path, const std::vector<BUILTENTRY>& entries, ICONFILETYPE type = ICONFILE_ICON);
