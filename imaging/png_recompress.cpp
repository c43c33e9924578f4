// imaging/png_recompress.cpp
#include "imaging/png_recompress.h"

#include <cstring>
#include <vector>

#include "imaging/png_header.h"
#include "imaging/png_reader.h"
#include "imaging/png_writer.h"
#include "model/win32_holders.h"

namespace {

constexpr uint8_t kColorTypeRgb = 2;
constexpr uint8_t kColorTypeRgba = 6;

bool IsChunk(const unsigned char* type, const char* name) { return memcmp(type, name, 4) == 0; }

// Whether a chunk of the file changes how its samples look or move when it is
// dropped: such a file is kept as it is. Chunks are read only where they lie
// wholly inside the bytes; a damaged file is left to the decoder to refuse.
bool HasChunkToKeep(BYTESPAN png)
{
    static const char* const kKept[] = {"gAMA", "cHRM", "sRGB", "iCCP", "cICP", "mDCV", "cLLI", "tRNS", "acTL"};
    for (uint64_t at = 8; SpanHolds(png.size, at, 8);) {
        const uint32_t length = GetBigU32(png.bytes + at);
        const unsigned char* type = png.bytes + at + 4;
        if (!SpanHolds(png.size, at + 8, length)) return false;
        for (const char* name : kKept)
            if (IsChunk(type, name)) return true;
        if (IsChunk(type, "sBIT")) {
            for (uint32_t i = 0; i < length; ++i)
                if (png.bytes[at + 8 + i] != 8) return true;
        }
        if (IsChunk(type, "IEND")) return false;
        at += 12ull + length;
    }
    return false;
}

// The bits of a 32-bit DIB section the decoder made, bottom row first.
const unsigned char* SectionPixels(HBITMAP bitmap, BITMAP* info)
{
    if (GetObjectW(bitmap, sizeof *info, info) != sizeof *info || info->bmBitsPixel != 32 || !info->bmBits)
        return nullptr;
    return static_cast<const unsigned char*>(info->bmBits);
}

}  // namespace

BOOL RecompressPng(BYTESPAN png, DataStream& smaller, bool* changed)
{
    *changed = false;
    const DWORD flags = PNGREAD_STORED_SAMPLES | PNGREAD_ALWAYS_ALPHA;
    ScopedGdiObject<HBITMAP> decoded(DecodePngBytes(png.bytes, png.size, flags));
    if (!decoded.handle) return FALSE;

    PNGHEADER header = {};
    if (!ReadPngHeader(png.bytes, png.size, &header)) return TRUE;  // decoded, so never here
    const bool alpha = header.colorType == kColorTypeRgba;
    if (header.bitDepth != 8 || (header.colorType != kColorTypeRgb && !alpha) || HasChunkToKeep(png)) return TRUE;

    BITMAP info = {};
    const unsigned char* pixels = SectionPixels(decoded.handle, &info);
    if (!pixels) return TRUE;
    const int width = info.bmWidth, height = info.bmHeight, channels = alpha ? 4 : 3;
    std::vector<unsigned char> samples(static_cast<size_t>(width) * channels * height);
    unsigned char* to = samples.data();
    for (int y = height - 1; y >= 0; --y) {
        const unsigned char* from = pixels + static_cast<size_t>(info.bmWidthBytes) * y;
        for (int x = 0; x < width; ++x, from += 4, to += channels) {
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
            if (alpha) to[3] = from[3];
        }
    }

    DataStream encoded;
    if (!EncodePngSamples(encoded, {samples.data(), width, height, channels})) return FALSE;
    if (encoded.size >= png.size) return TRUE;

    // Read back before it is used: the same samples, or the file stays as it was.
    ScopedGdiObject<HBITMAP> again(DecodePngBytes(encoded.data, encoded.size, flags));
    BITMAP againInfo = {};
    const unsigned char* againPixels = again.handle ? SectionPixels(again.handle, &againInfo) : nullptr;
    if (!againPixels || againInfo.bmWidth != width || againInfo.bmHeight != height ||
        memcmp(againPixels, pixels, static_cast<size_t>(info.bmWidthBytes) * height) != 0)
        return TRUE;

    smaller.Append(encoded.data, encoded.size);
    *changed = true;
    return TRUE;
}
