// tests/bench_imaging.cpp - throughput of the readers, the preview and the
// PNG writer, beside a plain memory copy of the same pixels as the ceiling.
//
//   bench_imaging.exe
//
// Prints megapixels per second for square images of 16, 256 and 1024 pixels.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "imaging/bitmap_utils.h"
#include "imaging/bmp_reader.h"
#include "imaging/png_reader.h"
#include "imaging/png_writer.h"
#include "support/bitmaps.h"
#include "support/test_support.h"

namespace {

double Seconds()
{
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / frequency.QuadPart;
}

// Megapixels per second of `work` on `pixels` pixels, run for at least 0.3 s.
double Measure(double pixels, const std::function<void()>& work)
{
    work();  // warm up
    int runs = 0;
    const double start = Seconds();
    double elapsed = 0;
    do {
        work();
        ++runs;
        elapsed = Seconds() - start;
    } while (elapsed < 0.3);
    return pixels * runs / elapsed / 1e6;
}

}  // namespace

int main()
{
    std::printf("%-6s %12s %12s %12s %12s %12s   (megapixels per second)\n", "size", "memcpy", "LoadBmpFile",
                "LoadPngFile", "CreatePreview", "EncodePng");
    for (int side : {16, 256, 1024}) {
        const double pixels = static_cast<double>(side) * side;
        HBITMAP image = MakeSection(side, side, 32);
        unsigned char* bits = SectionBits(image);
        for (int i = 0; i < side * side * 4; ++i) bits[i] = static_cast<unsigned char>((i * 7919) >> 5 ^ i);

        // The same picture as a 32-bit BMP file and as a PNG file.
        const uint32_t bytes = side * side * 4;
        std::vector<unsigned char> bmp = MakeBmp(side, side, 32, BI_RGB, {}, std::vector<unsigned char>(bits, bits + bytes));
        const std::string bmpPath = TempFilePath("bench.bmp"), pngPath = TempFilePath("bench.png");
        WriteWholeFile(bmpPath, bmp.data(), bmp.size());
        {
            DataStream png;
            EncodePng(png, image);
            WriteWholeFile(pngPath, png.data, png.size);
        }

        std::vector<unsigned char> copy(bytes);
        const double ceiling = Measure(pixels, [&] {
            std::memcpy(copy.data(), bits, bytes);
            bits[0] ^= copy[bytes / 2];  // keeps the copy from being optimised away
        });
        const double bmpRate = Measure(pixels, [&] { DeleteObject(LoadBmpFile(bmpPath.c_str())); });
        const double pngRate = Measure(pixels, [&] { DeleteObject(LoadPngFile(pngPath.c_str())); });
        const double previewRate = Measure(pixels, [&] { DeleteObject(CreatePreview(image, 90, 90)); });
        const double encodeRate = Measure(pixels, [&] {
            DataStream png;
            EncodePng(png, image);
        });
        std::printf("%-6d %12.1f %12.1f %12.1f %12.1f %12.1f\n", side, ceiling, bmpRate, pngRate, previewRate, encodeRate);
        DeleteFileA(bmpPath.c_str());
        DeleteFileA(pngPath.c_str());
        DeleteObject(image);
    }
    return 0;
}
