// app/read_added_file.h - one file the user adds, read once and decided by its
// content: a BMP or PNG image, or the entries of an icon, a cursor or one of a
// program's icon groups (the program's one chosen when it has several).
#pragma once

#include <windows.h>

#include "icon/icon_reader.h"
#include "imaging/file_bytes.h"
#include "imaging/file_kind.h"

struct ADDEDFILE {
    FILEKIND kind = FILEKIND_UNKNOWN;
    FILEBYTES bytes;          // the whole file as read
    HBITMAP image = nullptr;  // a BMP's or PNG's picture; deleted with the record unless taken
    ICONENTRIES icon;         // the entries of an icon, a cursor or a program's group

    ADDEDFILE() = default;
    ~ADDEDFILE();
    ADDEDFILE(const ADDEDFILE&) = delete;
    ADDEDFILE& operator=(const ADDEDFILE&) = delete;
};

// Which icon group of a program with several is read.
enum GROUPCHOICE {
    GROUP_ASK,    // the user chooses (the window)
    GROUP_FIRST,  // the first, the one Explorer shows (the command line)
};

// Reads the file at `path`. TRUE with an image or at least one entry (an
// icon's unreadable entries are counted in icon.refused). FALSE when nothing
// is to be added: with the last error the user is to be shown, or with 0 when
// the user cancelled the chooser of a program's icon groups (owned by `owner`).
BOOL ReadAddedFile(HWND owner, LPCWSTR path, ADDEDFILE& file, GROUPCHOICE choice = GROUP_ASK);
