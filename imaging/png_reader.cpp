// imaging/png_reader.cpp
#include "imaging/png_reader.h"

#include <algorithm>
#include <csetjmp>
#include <cstring>

#include "imaging/bitmap_utils.h"
#include "model/system_path.h"
#include "model/win32_holders.h"
#include "imaging/image_limits.h"

namespace {

// The file, read in large blocks into a buffer that stays warm from one
// block to the next: a new block of memory as large as the file costs more
// than the reading itself.
struct PNGINPUT {
    HANDLE file;
    size_t offset, filled;
    unsigned char buffer[64 * 1024];
};

// libpng leaves by longjmp on every error, so nothing here may own a C++ object;
// what must be released after a jump lives in volatile locals.
HBITMAP DecodePng(PNGINPUT* input)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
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

    // Whatever the file claims, no bitmap larger than the program can hold is attempted.
    png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
    // Ancillary chunks are kept only in small numbers and sizes, whatever the build's defaults.
    png_set_chunk_cache_max(png, kMaxPngChunkCount);
    png_set_chunk_malloc_max(png, kMaxPngChunkBytes);
    png_set_read_fn(png, input, ReadPngData);
    png_read_info(png, info);

    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_palette_to_rgb(png);
    png_set_bgr(png);
    // Samples go to a display gamma of 2.2; a file without gAMA is taken to
    // have that gamma already, so its samples stay as they are.
    double fileGamma = 0;
    if (png_get_gAMA(png, info, &fileGamma)) png_set_gamma(png, 2.2, fileGamma);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    png_uint_32 width = 0, height = 0;
    int depth = 0, colorType = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colorType, nullptr, nullptr, nullptr);
    const size_t rowBytes = png_get_rowbytes(png, info);
    const int bitCount = png_get_channels(png, info) * depth;
    if (bitCount != 24 && bitCount != 32) png_error(png, "unexpected pixel layout after the transforms");
    const uint64_t stride = DibRowBytes(width, bitCount);
    if (stride * height > kMaxBitmapBytes || rowBytes > stride) png_error(png, "image too large");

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
    while (length > 0) {
        if (input->offset == input->filled) {
            DWORD read = 0;
            if (!ReadFile(input->file, input->buffer, sizeof input->buffer, &read, nullptr) || read == 0)
                png_error(png, "Read Error");
            input->offset = 0;
            input->filled = read;
        }
        const size_t n = std::min(length, input->filled - input->offset);
        std::memcpy(data, input->buffer + input->offset, n);
        input->offset += n;
        data += n;
        length -= n;
    }
}

HBITMAP LoadPngFile(LPCWSTR path)
{
    ScopedFile file(CreateFileW(SystemPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.handle == INVALID_HANDLE_VALUE) return nullptr;
    PNGINPUT* input = static_cast<PNGINPUT*>(HeapAlloc(GetProcessHeap(), 0, sizeof(PNGINPUT)));
    if (!input) return nullptr;
    input->file = file.handle;
    input->offset = input->filled = 0;
    HBITMAP bitmap = DecodePng(input);
    HeapFree(GetProcessHeap(), 0, input);
    return bitmap;
}
