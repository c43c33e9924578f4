// document/add_file.h - a file added to a document: read once, decided by its
// content, and appended as the items it makes. The window's Add, a drop, the
// files the program is started with and the command line's images all come here.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "document/icon_document.h"
#include "document/read_added_file.h"

// What an add did.
struct ADDRESULT {
    size_t first = 0;      // the index of the first new item
    size_t count = 0;      // the new items, appended in order
    uint32_t refused = 0;  // an icon's entries that could not be read
    bool frames = false;   // an animated cursor's: each item is one of its frames
    DWORD error = 0;       // why nothing was added; 0 when the chooser was cancelled
};

// Reads the file at `path` and appends its items: a BMP or PNG image gives one,
// with its first settings by the add rules; an icon, a cursor or a program's
// icon group (the one `choose` picks of several, else the first) one per
// readable entry, titled "<file title> (W × H, N 位)" or "(W × H, PNG)"; an
// animated cursor one per frame, its largest entry with its hot spot. FALSE
// with nothing added and the reason in `result->error`. Throws std::bad_alloc
// when memory runs out; the items appended before stay the document's.
BOOL AddFileToDocument(ICONDOCUMENT& document, LPCWSTR path, GROUPCHOOSER choose, void* context, ADDRESULT* result);

// Appends the item; the document then owns its bitmaps. When the document
// can't grow the item's bitmaps are deleted and std::bad_alloc thrown.
void AppendNewItem(ICONDOCUMENT& document, ICONITEM&& item);
