// imaging/png_writer.cpp
#include "imaging/png_writer.h"

#include <csetjmp>
#include <new>

#include "imaging/bitmap_utils.h"
#include "imaging/image_limits.h"
#include "model/win32_holders.h"

namespace {

// What the write callback appends to, and whether an append ran out of memory.
struct PNGOUTPUT {
    DataStream* stream;
    bool outOfMemory;
};

// libpng leaves by longjmp on every error, so nothing here owns a C++ object.
BOOL WritePixels(PNGOUTPUT& output, unsigned char* pixels, int width, int height, int depth)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return FALSE;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return FALSE;
    }

    png_bytepp volatile rows = nullptr;
    if (setjmp(png_jmpbuf(png))) {
        if (rows) HeapFree(GetProcessHeap(), 0, rows);
        png_destroy_write_struct(&png, &info);
        return FALSE;
    }

    const bool alpha = depth == 32;
    png_set_IHDR(png, info, width, height, 8, alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color_8 significant = {8, 8, 8, 0, static_cast<png_byte>(alpha ? 8 : 0)};
    png_set_sBIT(png, info, &significant);
    png_set_write_fn(png, &output, WritePngData, nullptr);
    png_write_info(png, info);
    png_set_bgr(png);

    const size_t stride = static_cast<size_t>(DibRowBytes(width, depth));
    rows = static_cast<png_bytepp>(HeapAlloc(GetProcessHeap(), 0, sizeof(png_bytep) * height));
    if (!rows) png_error(png, "out of memory");
    for (int i = 0; i < height; ++i) rows[i] = pixels + static_cast<size_t>(height - 1 - i) * stride;
    png_write_image(png, rows);
    png_write_end(png, info);

    HeapFree(GetProcessHeap(), 0, rows);
    png_destroy_write_struct(&png, &info);
    return TRUE;
}

}  // namespace

void WritePngData(png_structp png, png_bytep data, size_t length)
{
    auto* output = static_cast<PNGOUTPUT*>(png_get_io_ptr(png));
    // An exception can't cross libpng's C frames, and a longjmp out of a catch
    // handler would never end the exception: the failure is noted, the handler
    // left, and only then the encoding ended; EncodePng raises it again outside.
    try {
        if (length > UINT32_MAX) throw std::bad_alloc();
        output->stream->Append(data, static_cast<uint32_t>(length));
    } catch (const std::bad_alloc&) {
        output->outOfMemory = true;
    }
    if (output->outOfMemory) png_error(png, "out of memory");
}

BOOL EncodePng(DataStream& stream, HBITMAP image)
{
    BITMAP bitmap = {};
    if (GetObjectType(image) != OBJ_BITMAP || GetObjectW(image, sizeof bitmap, &bitmap) != sizeof bitmap) return FALSE;
    const int width = bitmap.bmWidth;
    const int height = bitmap.bmHeight;
    const int depth = bitmap.bmBitsPixel == 32 ? 32 : 24;
    const uint64_t bytes = DibRowBytes(width, depth) * height;
    if (width <= 0 || height <= 0 || bytes > kMaxBitmapBytes) return FALSE;

    ScopedHeapBlock pixels(static_cast<SIZE_T>(bytes));
    if (!pixels.block) return FALSE;
    {
        ScopedMemoryDC dc(nullptr);
        if (!dc.dc) return FALSE;
        // Room for a colour table, which GetDIBits may fill for some requests.
        struct {
            BITMAPINFOHEADER header;
            RGBQUAD colors[256];
        } info = {};
        info.header = MakeInfoHeader(width, height, depth);
        if (!GetDIBits(dc.dc, image, 0, height, pixels.block, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS))
            return FALSE;
    }

    PNGOUTPUT output = {&stream, false};
    if (WritePixels(output, pixels.bytes(), width, height, depth)) return TRUE;
    if (output.outOfMemory) throw std::bad_alloc();
    return FALSE;
}
