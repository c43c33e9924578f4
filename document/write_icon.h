// document/write_icon.h - a document written as one icon, cursor or animated
// cursor file.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "document/failure.h"
#include "document/icon_document.h"

// The kinds of file a document is written as.
enum OUTPUTTYPE {
    OUTPUT_ICON,             // .ico: the items' hot spots are not written
    OUTPUT_CURSOR,           // .cur: each entry with its item's hot spot
    OUTPUT_ANIMATED_CURSOR,  // .ani: frames of items, each frame a cursor
    OUTPUT_PROGRAM,          // .exe, .dll: the icon written into that program (WriteProgramDocument)
};

// The type a target's extension asks for: .cur, .ani, .exe and .dll (in any
// case), else an icon.
OUTPUTTYPE OutputTypeOfPath(LPCWSTR path);

// Whether the target's name ends in one of the extensions (.ico, .cur, .ani, .exe, .dll).
bool HasOutputExtension(LPCWSTR path);

// One frame of an animated cursor: `count` items from `first`, shown for
// `jiffies` of 1/60 s.
struct DOCUMENTFRAME {
    size_t first, count;
    uint32_t jiffies;
};

// The frames of a window's list: each item one frame, all of one rate.
std::vector<DOCUMENTFRAME> OneFramePerItem(const ICONDOCUMENT& document, uint32_t jiffies);

// Writes every item, in order, as the icon or cursor file at `path` through
// the safe replace of WriteFileReplacing: an existing file stays as it was on
// failure. FALSE with the reason in `failure`: about the item that could not
// be built (its index in FAILURE::item), or about the file that could not be
// written.
BOOL WriteIconDocument(const ICONDOCUMENT& document, LPCWSTR path, FAILURE* failure = nullptr);
BOOL WriteCursorDocument(const ICONDOCUMENT& document, LPCWSTR path, FAILURE* failure = nullptr);

// Writes the frames (which cover the items in order) as the animated cursor
// at `path`, as above.
BOOL WriteAnimatedCursorDocument(const ICONDOCUMENT& document, LPCWSTR path, const std::vector<DOCUMENTFRAME>& frames,
                                 FAILURE* failure = nullptr);

// Writes the document as the file `type` names: WriteIconDocument,
// WriteCursorDocument, WriteAnimatedCursorDocument with the frames, or
// WriteProgramDocument into the program's first icon group.
BOOL WriteDocument(const ICONDOCUMENT& document, LPCWSTR path, OUTPUTTYPE type,
                   const std::vector<DOCUMENTFRAME>& frames, FAILURE* failure);
