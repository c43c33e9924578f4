// imaging/png_reader.cpp
#include "imaging/png_reader.h"

#include <csetjmp>
#include <cstring>

#include "imaging/bitmap_utils.h"
#include "model/win32_holders.h"
#include "imaging/image_limits.h"

namespace {

void FreeRows(png_structp png, png_bytepp rows, png_uint_32 count)
{
    if (!rows) return;
    for (png_uint_32 i = 0; i < count; ++i) png_free(png, rows[i]);
    png_free(png, rows);
}

// libpng leaves by longjmp on every error, so nothing here may own a C++ object;
// what must be released after a jump lives in volatile locals.
HBITMAP DecodePng(HANDLE file)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return nullptr;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return nullptr;
    }

    png_bytepp volatile rows = nullptr;
    volatile png_uint_32 rowCount = 0;
    if (setjmp(png_jmpbuf(png))) {
        FreeRows(png, rows, rowCount);
        png_destroy_read_struct(&png, &info, nullptr);
        return nullptr;
    }

    // Whatever the file claims, no bitmap larger than the program can hold is attempted.
    png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
    // Ancillary chunks are kept only in small numbers and sizes, whatever the build's defaults.
    png_set_chunk_cache_max(png, kMaxPngChunkCount);
    png_set_chunk_malloc_max(png, kMaxPngChunkBytes);
    png_set_read_fn(png, file, ReadPngData);
    png_read_info(png, info);

    png_uint_32 width = 0, height = 0;
    int depth = 0, colorType = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colorType, nullptr, nullptr, nullptr);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_palette_to_rgb(png);
    png_set_bgr(png);
    double fileGamma = 0;
    if (png_get_gAMA(png, info, &fileGamma))
        png_set_gamma(png, 2.2, fileGamma);
    else
        png_set_gamma(png, 2.2, 0.45455);
    png_read_update_info(png, info);
    png_get_IHDR(png, info, &width, &height, &depth, &colorType, nullptr, nullptr, nullptr);

    const size_t rowBytes = png_get_rowbytes(png, info);
    const int bitCount = png_get_channels(png, info) * depth;
    if (bitCount != 24 && bitCount != 32) png_error(png, "unexpected pixel layout after the transforms");
    const uint64_t stride = DibRowBytes(width, bitCount);
    if (stride * height > kMaxBitmapBytes || rowBytes > stride) png_error(png, "image too large");

    rows = static_cast<png_bytepp>(png_malloc(png, height * sizeof(png_bytep)));
    std::memset(rows, 0, height * sizeof(png_bytep));
    rowCount = height;
    for (png_uint_32 i = 0; i < height; ++i) rows[i] = static_cast<png_bytep>(png_malloc(png, rowBytes));
    png_read_image(png, rows);
    png_read_end(png, nullptr);

    void* bits = nullptr;
    HBITMAP bitmap = CreateBlankSection(nullptr, static_cast<int>(width), static_cast<int>(height), bitCount, &bits);
    if (bitmap) {
        auto* target = static_cast<unsigned char*>(bits);
        for (png_uint_32 r = 0; r < height; ++r) std::memcpy(target + r * stride, rows[height - 1 - r], rowBytes);
    }
    FreeRows(png, rows, rowCount);
    png_destroy_read_struct(&png, &info, nullptr);
    return bitmap;
}

}  // namespace

void ReadPngData(png_structp png, png_bytep data, size_t length)
{
    HANDLE file = static_cast<HANDLE>(png_get_io_ptr(png));
    DWORD read = 0;
    if (length > MAXDWORD || !ReadFile(file, data, static_cast<DWORD>(length), &read, nullptr) || read != length)
        png_error(png, "Read Error");
}

HBITMAP LoadPngFile(LPCSTR path)
{
    ScopedFile file(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                nullptr));
    if (file.handle == INVALID_HANDLE_VALUE) return nullptr;
    return DecodePng(file.handle);
}
