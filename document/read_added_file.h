// document/read_added_file.h - one file the user adds, read once and decided by its
// content: a BMP or PNG image, the entries of an icon, a cursor or one of a
// program's icon groups (the program's one chosen when it has several), or
// the frames of an animated cursor.
#pragma once

#include <windows.h>

#include <vector>

#include "icon/ani_reader.h"
#include "icon/icon_reader.h"
#include "icon/program_icons.h"
#include "imaging/file_bytes.h"
#include "imaging/file_kind.h"

struct ADDEDFILE {
    FILEKIND kind = FILEKIND_UNKNOWN;
    FILEBYTES bytes;          // the whole file as read
    HBITMAP image = nullptr;  // a BMP's or PNG's picture; deleted with the record unless taken
    ICONENTRIES icon;         // the entries of an icon, a cursor or a program's group
    ANICURSOR ani;            // the frames of an animated cursor

    ADDEDFILE() = default;
    ~ADDEDFILE();
    ADDEDFILE(const ADDEDFILE&) = delete;
    ADDEDFILE& operator=(const ADDEDFILE&) = delete;
};

// Chooses which of a program's several icon groups is read: the index of the
// group, or -1 when the user cancelled. Without one the first is read, the one
// Explorer shows.
typedef int (*GROUPCHOOSER)(void* context, const std::vector<ICONGROUP>& groups);

// Reads the file at `path`. TRUE with an image or at least one entry (an
// icon's unreadable entries are counted in icon.refused). FALSE when nothing
// is to be added: with the last error the user is to be shown, or with 0 when
// the chooser of a program's icon groups was cancelled.
BOOL ReadAddedFile(LPCWSTR path, ADDEDFILE& file, GROUPCHOOSER choose = nullptr, void* context = nullptr);

// Reads a BMP or PNG file (a mask), once. FALSE with the last error as above;
// any other content is not an image.
BOOL ReadImageFile(LPCWSTR path, ADDEDFILE& file);
