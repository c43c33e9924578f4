// imaging/png_reader.cpp
#include "imaging/png_reader.h"

#include <csetjmp>
#include <cstring>

#include "imaging/bitmap_utils.h"
#include "imaging/file_bytes.h"
#include "imaging/image_limits.h"
#include "model/message_ids.h"

namespace {

constexpr DWORD kTooLarge = static_cast<DWORD>(-IDS_ERR_TOOLARGE);

// The file held in memory and how far libpng has read it.
struct PNGINPUT {
    const unsigned char* bytes;
    size_t size, offset;
};

// Files larger than this are refused before they are read: the largest bitmap
// the reader makes, stored without compression at 16 bits, fits with room to spare.
constexpr uint64_t kMaxPngFileBytes = 2 * kMaxBitmapBytes;

// libpng's messages go nowhere: the program has no console, and a reader of
// hostile files would only fill one. Errors still leave by longjmp.
void QuietError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void QuietWarning(png_structp, png_const_charp) {}

// libpng leaves by longjmp on every error, so nothing here may own a C++ object;
// what must be released after a jump lives in volatile locals.
HBITMAP DecodePng(PNGINPUT* input, DWORD flags)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, QuietError, QuietWarning);
    if (!png) return nullptr;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return nullptr;
    }

    png_bytepp volatile rows = nullptr;
    HBITMAP volatile bitmap = nullptr;
    if (setjmp(png_jmpbuf(png))) {
        if (rows) png_free(png, rows);
        if (bitmap) DeleteObject(bitmap);
        png_destroy_read_struct(&png, &info, nullptr);
        return nullptr;
    }

    // Ancillary chunks are kept only in small numbers and sizes, whatever the build's defaults.
    png_set_chunk_cache_max(png, kMaxPngChunkCount);
    png_set_chunk_malloc_max(png, kMaxPngChunkBytes);
    png_set_read_fn(png, input, ReadPngData);
    png_read_info(png, info);
    // Whatever the file claims, no bitmap larger than the program can hold is
    // attempted; the size is known here, before anything is made for it.
    const uint64_t claimedWidth = png_get_image_width(png, info), claimedHeight = png_get_image_height(png, info);
    if (claimedWidth > kMaxImageSide || claimedHeight > kMaxImageSide ||
        DibRowBytes(claimedWidth, 24) * claimedHeight > kMaxBitmapBytes) {
        SetLastError(kTooLarge);
        png_error(png, "image too large");
    }

    const bool stored = (flags & PNGREAD_STORED_SAMPLES) != 0;
    if (stored)
        png_set_scale_16(png);
    else
        png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_palette_to_rgb(png);
    png_set_bgr(png);
    if (flags & PNGREAD_ALWAYS_ALPHA) {
        // tRNS becomes alpha; a file without any gets an opaque fourth byte.
        png_set_tRNS_to_alpha(png);
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    }
    // Samples go to a display gamma of 2.2; a file without gAMA is taken to
    // have that gamma already, so its samples stay as they are.
    double fileGamma = 0;
    if (!stored && png_get_gAMA(png, info, &fileGamma)) png_set_gamma(png, 2.2, fileGamma);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    png_uint_32 width = 0, height = 0;
    int depth = 0, colorType = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colorType, nullptr, nullptr, nullptr);
    const size_t rowBytes = png_get_rowbytes(png, info);
    const int bitCount = png_get_channels(png, info) * depth;
    if (bitCount != 24 && bitCount != 32) png_error(png, "unexpected pixel layout after the transforms");
    const uint64_t stride = DibRowBytes(width, bitCount);
    if (stride * height > kMaxBitmapBytes) {
        SetLastError(kTooLarge);
        png_error(png, "image too large");
    }
    if (rowBytes > stride) png_error(png, "unexpected row size");

    // The rows are decoded straight into the section, bottom row last in the file.
    void* bits = nullptr;
    bitmap = CreateBlankSection(nullptr, static_cast<int>(width), static_cast<int>(height), bitCount, &bits);
    if (!bitmap) png_error(png, "no bitmap");
    rows = static_cast<png_bytepp>(png_malloc(png, height * sizeof(png_bytep)));
    auto* target = static_cast<unsigned char*>(bits);
    for (png_uint_32 r = 0; r < height; ++r) rows[r] = target + (height - 1 - r) * stride;
    png_read_image(png, rows);
    png_read_end(png, nullptr);

    png_free(png, rows);
    png_destroy_read_struct(&png, &info, nullptr);
    return bitmap;
}

}  // namespace

void ReadPngData(png_structp png, png_bytep data, size_t length)
{
    auto* input = static_cast<PNGINPUT*>(png_get_io_ptr(png));
    if (length > input->size - input->offset) png_error(png, "Read Error");
    std::memcpy(data, input->bytes + input->offset, length);
    input->offset += length;
}

HBITMAP DecodePngBytes(const unsigned char* bytes, size_t size, DWORD flags)
{
    if (!bytes) return nullptr;
    PNGINPUT input = {bytes, size, 0};
    return DecodePng(&input, flags);
}

HBITMAP LoadPngFile(LPCWSTR path)
{
    FILEBYTES file;
    if (!ReadFileBytes(path, kMaxPngFileBytes, file)) return nullptr;
    return DecodePngBytes(file.bytes, file.size, PNGREAD_FILE);
}
