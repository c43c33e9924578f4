// icon/entry_decoder.h - one icon entry's bytes turned into its picture, for
// the icon file reader and the program reader.
#pragma once

#include <cstddef>
#include <cstdint>

#include "icon/icon_entries.h"

// What the entries of one file may take together: their pictures' 32-bit
// pixels and the bytes they keep. Records may share one entry's bytes, so a
// small file could otherwise ask for any amount.
struct ENTRYBUDGET {
    uint64_t left;
};
ENTRYBUDGET MakeEntryBudget();

// Decodes one entry and appends it to `icon` with `record`, or counts it as
// refused (the first refusal's cause kept in `error`). `cursorRecord` makes
// the record from the entry itself (planes 1, its bit count). Returns
// ICONERR_NO_MEMORY when the system ran out, after which the read must stop;
// else ICONERR_NONE.
ICONERROR AddIconEntry(ICONENTRIES& icon, const ENTRYRECORD& record, bool cursorRecord, const unsigned char* bytes,
                       uint32_t size, ENTRYBUDGET& budget);

// Counts an entry as refused for `why` (the first refusal's cause is kept).
// Returns ICONERR_NO_MEMORY, after which the read must stop, when its outcome
// could not be kept; else ICONERR_NONE.
ICONERROR RefuseIconEntry(ICONENTRIES& icon, ICONERROR why);

// The end of every read: TRUE with entries; else the entries are released,
// the last error set as ReadIconBytes (icon/icon_reader.h) describes, and FALSE.
BOOL FinishIconRead(ICONENTRIES& icon, ICONERROR error);
