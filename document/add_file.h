// document/add_file.h - a file added to a document: read once, decided by its
// content, and appended as the items it makes. The window's Add, a drop, the
// files the program is started with and the command line's images all come here.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "document/failure.h"
#include "document/icon_document.h"
#include "document/read_added_file.h"

// What an add did.
struct ADDRESULT {
    size_t first = 0;      // the index of the first new item
    size_t count = 0;      // the new items, appended in order
    uint32_t refused = 0;  // an icon's entries that could not be read
    bool frames = false;   // an animated cursor's: each item is one of its frames
};

// Reads the file at `path` and appends its items: a BMP or PNG image gives one,
// with its first settings by the add rules; an icon, a cursor or a program's
// icon group (the one `choose` picks of several, else the first) one per
// readable entry, titled "<file title> (W × H, N 位)" or "(W × H, PNG)"; an
// animated cursor one per frame, its largest entry with its hot spot.
// OUTCOME_FAILED with the reason in `failure`: nothing was added, unless the
// system ran out of bitmaps or memory on the way (`result` counts the items
// appended until then, which stay the document's). OUTCOME_CANCELLED when the
// user cancelled the chooser. Throws std::bad_alloc when the list can't grow.
OUTCOME AddFileToDocument(ICONDOCUMENT& document, LPCWSTR path, GROUPCHOOSER choose, void* context,
                          ADDRESULT* result, FAILURE* failure);

// The part of AddFileToDocument after the file is read: appends the items of
// `file`, which ReadAddedFile read from `path` (its icon's entries are taken).
OUTCOME AddReadFileToDocument(ICONDOCUMENT& document, LPCWSTR path, ADDEDFILE& file, ADDRESULT* result,
                              FAILURE* failure);

// What an add with refused entries tells the user: how many were skipped.
FAILURE SkippedEntriesFailure(LPCWSTR path, uint32_t count);

// Appends the item; the document then owns its bitmaps. When the document
// can't grow the item's bitmaps are deleted and std::bad_alloc thrown.
void AppendNewItem(ICONDOCUMENT& document, ICONITEM&& item);
