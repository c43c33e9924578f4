// icon/icon_reader.h - icon and cursor files read from memory into their
// entries: each entry's record, its bytes as stored and the picture Windows
// draws for it.
#pragma once

#include <windows.h>

#include <cstddef>

#include "icon/icon_entries.h"

// Reads an icon (.ico) or cursor (.cur) file held in memory; never reads
// outside the `size` bytes. TRUE when at least one entry was read (the others
// are counted in `refused`). FALSE when nothing was: the last error is
// ERROR_NOT_ENOUGH_MEMORY when the system ran out, else -IDS_ERR_BADIMAGE, and
// `error` names the cause. What `icon` held before is replaced.
BOOL ReadIconBytes(const unsigned char* bytes, size_t size, ICONENTRIES& icon);
