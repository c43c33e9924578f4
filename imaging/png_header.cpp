// imaging/png_header.cpp
#include "imaging/png_header.h"

#include <cstring>

namespace {

const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr size_t kHeaderEnd = 8 + 8 + 13;  // signature, chunk length and type, IHDR data

uint32_t ReadBig32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

}  // namespace

bool ReadPngHeader(const unsigned char* bytes, size_t size, PNGHEADER* header)
{
    if (!bytes || size < kHeaderEnd || std::memcmp(bytes, kSignature, sizeof kSignature) != 0) return false;
    if (ReadBig32(bytes + 8) != 13 || std::memcmp(bytes + 12, "IHDR", 4) != 0) return false;
    header->width = ReadBig32(bytes + 16);
    header->height = ReadBig32(bytes + 20);
    header->bitDepth = bytes[24];
    header->colorType = bytes[25];
    return true;
}
