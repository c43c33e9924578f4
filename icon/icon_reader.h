// icon/icon_reader.h - icon and cursor files read from memory into their
// entries: each entry's record, its bytes as stored and the picture Windows
// draws for it.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "icon/icon_entries.h"
#include "model/byte_reader.h"

// The directory of an icon or cursor file: its header and records.
struct ICONDIRECTORY {
    bool cursor;             // a cursor's records hold hot spots where an icon's hold planes and bit count
    uint32_t count;          // records, at most kMaxIconEntries
    const unsigned char* records;  // `count` records, all inside the file
};

// One record of the directory: its first eight bytes as stored, and where it
// says the entry lies (which may be outside the file).
struct ICONFILERECORD {
    ENTRYRECORD record;
    uint32_t bytes, offset;
};

// Reads the header of an icon or cursor file held in memory and checks that
// its records lie inside it. ICONERR_NONE, or why the whole file is refused:
// ICONERR_NOT_AN_ICON, ICONERR_NO_ENTRIES, ICONERR_TRUNCATED_DIRECTORY or
// ICONERR_TOO_MANY_ENTRIES.
ICONERROR ReadIconDirectory(BYTESPAN file, ICONDIRECTORY* directory);

// Record `index` (below the directory's count).
ICONFILERECORD GetIconFileRecord(const ICONDIRECTORY& directory, uint32_t index);

struct ENTRYBUDGET;

// Reads the entries of an icon or cursor file held in memory into `icon`
// (which should be empty), their pictures charged to `budget`. ICONERR_NONE,
// or why the read stopped; FinishIconRead (icon/entry_decoder.h) ends it.
ICONERROR ReadIconEntries(BYTESPAN file, ICONENTRIES& icon, ENTRYBUDGET& budget);

// Reads an icon (.ico) or cursor (.cur) file held in memory; never reads
// outside the `size` bytes. TRUE when at least one entry was read (the others
// are counted in `refused`). FALSE when nothing was: the last error is
// ERROR_NOT_ENOUGH_MEMORY when the system ran out, else -IDS_ERR_BADIMAGE, and
// `error` names the cause. What `icon` held before is replaced.
BOOL ReadIconBytes(const unsigned char* bytes, size_t size, ICONENTRIES& icon);
