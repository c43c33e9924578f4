// icon/icon_entries.h - the entries read from an icon, a cursor or a
// program's icon group, and why a file or an entry was refused: what the
// file reader, the program reader and the entry decoder share.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "model/data_stream.h"
#include "model/icon_item.h"

// Why a file, a program's icon group or one of their entries was refused.
enum ICONERROR {
    ICONERR_NONE,
    ICONERR_NOT_AN_ICON,          // the first bytes are not an icon's or a cursor's header
    ICONERR_TRUNCATED_DIRECTORY,  // the directory (or a group's) does not fit in the bytes
    ICONERR_NO_ENTRIES,           // a count of 0, or a program without icons
    ICONERR_TOO_MANY_ENTRIES,     // more than kMaxIconEntries
    ICONERR_ENTRY_OUTSIDE_FILE,   // offset or size past the end of the file
    ICONERR_MISSING_RESOURCE,     // a program's group names an icon it does not hold
    ICONERR_ENTRY_TOO_SHORT,      // no room for a header: a zero-length entry
    ICONERR_BAD_HEADER,           // neither a 12- nor a 40-byte header, or compressed
    ICONERR_BAD_SIZE,             // width or height 0, negative or larger than the program holds
    ICONERR_BAD_BIT_COUNT,        // not 1, 4, 8, 16, 24 or 32 bits per pixel
    ICONERR_PIXELS_TRUNCATED,     // the colour table or the colour image runs past the entry
    ICONERR_BAD_PNG,              // the PNG reader refused the entry
    ICONERR_OVER_BUDGET,          // the file's pictures together are larger than the program holds
    ICONERR_NO_MEMORY,            // the system ran out of memory or GDI objects
};

// The name of an error, for reports ("ICONERR_BAD_PNG").
const char* IconErrorName(ICONERROR error);

// Files with more entries than this are refused at once: each entry becomes
// an item with two bitmaps.
constexpr uint32_t kMaxIconEntries = 1024;

// One readable entry.
struct ICONENTRY {
    // The directory record: an icon's, or a program group's, as stored; a
    // cursor's (whose planes and bit count hold its hot spot) with planes 1
    // and the entry's own bit count (32 for PNG).
    ENTRYRECORD record = {};
    DataStream bytes;          // the entry exactly as stored
    HBITMAP image = nullptr;   // a 32-bit bottom-up DIB section, straight alpha
    int width = 0, height = 0; // the entry's own size: its header's or its PNG's
    int bitCount = 0;          // bits per pixel of a bitmap entry; 0 for PNG
    bool png = false;
    uint16_t hotspotX = 0, hotspotY = 0;  // a cursor's, as its record held them; 0 for an icon
};

// The readable entries of an icon, a cursor or a program's icon group, in
// their order. The record owns the entries' images and deletes those it still
// holds when it goes; a caller takes one by setting its `image` to null.
struct ICONENTRIES {
    std::vector<ICONENTRY> entries;
    uint32_t refused = 0;            // entries that could not be read
    ICONERROR error = ICONERR_NONE;  // why the whole was refused, else why the first entry was
    // What became of each record read, in the directory's order: ICONERR_NONE
    // for one read (the next of `entries`), else why it was refused. Kept
    // when the whole is refused.
    std::vector<ICONERROR> outcomes;

    ICONENTRIES() = default;
    ~ICONENTRIES();
    ICONENTRIES(const ICONENTRIES&) = delete;
    ICONENTRIES& operator=(const ICONENTRIES&) = delete;
};

// Deletes the entries' images and empties the record.
void ClearIconEntries(ICONENTRIES& icon);
