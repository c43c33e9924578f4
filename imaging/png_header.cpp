// imaging/png_header.cpp
#include "imaging/png_header.h"

#include <cstring>

#include "model/byte_reader.h"

namespace {

// Both functions compare a buffer with PNG's fixed opening layout, and the header is filled only
// after all checks pass, so a false result leaves it untouched.
const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr size_t kHeaderEnd = 8 + 8 + 13;  // signature, chunk length and type, IHDR data

}  // namespace

bool HasPngSignature(const unsigned char* bytes, size_t size)
{
    return bytes && size >= sizeof kSignature && std::memcmp(bytes, kSignature, sizeof kSignature) == 0;
}

bool ReadPngHeader(const unsigned char* bytes, size_t size, PNGHEADER* header)
{
    // 29 bytes cover every fixed offset read below, the last being 25.
    if (!HasPngSignature(bytes, size) || !SpanHolds(size, 0, kHeaderEnd)) return false;
    if (GetBigU32(bytes + 8) != 13 || std::memcmp(bytes + 12, "IHDR", 4) != 0) return false;
    // Passed on as stored, with no range check.
    header->width = GetBigU32(bytes + 16);
    header->height = GetBigU32(bytes + 20);
    header->bitDepth = bytes[24];
    header->colorType = bytes[25];
    return true;
}
