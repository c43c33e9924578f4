// imaging/file_kind.h - what a file is, told by its first bytes.
#pragma once

#include <cstddef>

enum FILEKIND {
    FILEKIND_UNKNOWN,
    FILEKIND_ICO,  // 0, 1: an icon
    FILEKIND_CUR,  // 0, 2: a cursor
    FILEKIND_PE,   // "MZ": a program or a library
    FILEKIND_BMP,  // "BM"
    FILEKIND_PNG,  // the PNG signature
    FILEKIND_ANI,  // "RIFF" with the form type "ACON": an animated cursor
};

// The kind of a file from its first bytes; nothing past them is looked at.
FILEKIND DetectFileKind(const unsigned char* bytes, size_t size);
