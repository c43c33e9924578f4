// imaging/png_writer.cpp
#include "imaging/png_writer.h"

#include <new>
#include <vector>

#include "imaging/bitmap_utils.h"
#include "imaging/image_limits.h"
#include "model/win32_holders.h"

namespace {

// What the write callback appends to, and whether an append ran out of memory.
struct PNGOUTPUT {
    DataStream* stream;
    bool outOfMemory;
};

// The header, the image data already compressed and the end, written by
// libpng. libpng leaves by longjmp on every error, so nothing here owns a C++
// object.
BOOL WriteChunks(PNGOUTPUT& output, int width, int height, bool alpha, const unsigned char* zlib, size_t size)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return FALSE;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return FALSE;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return FALSE;
    }

    png_set_IHDR(png, info, width, height, 8, alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color_8 significant = {8, 8, 8, 0, static_cast<png_byte>(alpha ? 8 : 0)};
    png_set_sBIT(png, info, &significant);
    png_set_write_fn(png, &output, WritePngData, nullptr);
    png_write_info(png, info);
    // One IDAT holds the whole stream: the chunk's limit is 2 GiB, past the largest bitmap.
    png_write_chunk(png, reinterpret_cast<png_const_bytep>("IDAT"), zlib, size);
    png_write_chunk(png, reinterpret_cast<png_const_bytep>("IEND"), nullptr, 0);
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

BOOL EncodePngSamples(DataStream& stream, const PNGPIXELS& pixels)
{
    if ((pixels.channels != 3 && pixels.channels != 4) || pixels.width <= 0 || pixels.height <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::vector<unsigned char> zlib;
    CompressPngScanlines(pixels, &zlib);

    // Written to a stream of its own first, so that a failure leaves the caller's as it was.
    DataStream png;
    PNGOUTPUT output = {&png, false};
    if (!WriteChunks(output, pixels.width, pixels.height, pixels.channels == 4, zlib.data(), zlib.size())) {
        if (output.outOfMemory) throw std::bad_alloc();
        SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    stream.Append(png.data, png.size);
    return TRUE;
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

    // PNG's order: the top row first, red before blue. The bitmap's own copy
    // is let go before the compression, which holds several of its size.
    const int channels = depth / 8;
    std::vector<unsigned char> samples(static_cast<size_t>(width) * channels * height);
    {
        ScopedHeapBlock pixels(static_cast<SIZE_T>(bytes));
        if (!pixels.block) return FALSE;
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

        const size_t stride = static_cast<size_t>(DibRowBytes(width, depth));
        unsigned char* to = samples.data();
        for (int y = height - 1; y >= 0; --y) {
            const unsigned char* from = pixels.bytes() + stride * y;
            for (int x = 0; x < width; ++x, from += channels, to += channels) {
                to[0] = from[2];
                to[1] = from[1];
                to[2] = from[0];
                if (channels == 4) to[3] = from[3];
            }
        }
    }
    return EncodePngSamples(stream, {samples.data(), width, height, channels});
}
