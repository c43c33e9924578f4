// document/read_added_file.h - one file the user adds, read once and decided by its
// content: a BMP or PNG image, the entries of an icon, a cursor or one of a
// program's icon groups (the program's one chosen when it has several), or
// the frames of an animated cursor.
#pragma once

#include <windows.h>

#include <vector>

#include "document/failure.h"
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

// Chooses which of a program's several icon groups is read: OUTCOME_DONE with
// the group's index in `chosen`, OUTCOME_CANCELLED, or OUTCOME_FAILED with the
// last error set. Without one the first is read, the one Explorer shows.
typedef OUTCOME (*GROUPCHOOSER)(void* context, const std::vector<ICONGROUP>& groups, size_t* chosen);

// Reads the file at `path`. OUTCOME_DONE with an image or at least one entry
// (an icon's unreadable entries are counted in icon.refused); OUTCOME_FAILED
// with what the user is to be told in `failure`; OUTCOME_CANCELLED when the
// user cancelled the chooser of a program's icon groups.
OUTCOME ReadAddedFile(LPCWSTR path, ADDEDFILE& file, FAILURE* failure, GROUPCHOOSER choose = nullptr,
                      void* context = nullptr);

// Reads the whole file at `path`, of at most the size an added file may have.
// FALSE with the failure: the system's reason when it could not be opened
// (missing, or not readable); too large; anything else, a folder too, is told
// as not an image.
BOOL ReadDocumentFile(LPCWSTR path, FILEBYTES& bytes, FAILURE* failure);

// Reads a BMP or PNG file (a mask), once. FALSE with the failure as above;
// any other content is not an image.
BOOL ReadImageFile(LPCWSTR path, ADDEDFILE& file, FAILURE* failure);
