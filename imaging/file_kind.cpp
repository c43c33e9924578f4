// imaging/file_kind.cpp
#include "imaging/file_kind.h"

#include <cstring>

#include "imaging/png_header.h"

// The first matching signature wins, and each test checks the size before it touches a byte, so
// short input falls through to unknown.
FILEKIND DetectFileKind(const unsigned char* bytes, size_t size)
{
    if (!bytes) return FILEKIND_UNKNOWN;
    if (HasPngSignature(bytes, size)) return FILEKIND_PNG;
    if (size >= 4 && bytes[0] == 0 && bytes[1] == 0 && bytes[3] == 0) {
        if (bytes[2] == 1) return FILEKIND_ICO;
        if (bytes[2] == 2) return FILEKIND_CUR;
    }
    if (size >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return FILEKIND_BMP;
    if (size >= 2 && bytes[0] == 'M' && bytes[1] == 'Z') return FILEKIND_PE;
    // The RIFF length in bytes 4 to 7 plays no part.
    if (size >= 12 && std::memcmp(bytes, "RIFF", 4) == 0 && std::memcmp(bytes + 8, "ACON", 4) == 0) return FILEKIND_ANI;
    return FILEKIND_UNKNOWN;
}
