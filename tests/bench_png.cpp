// tests/bench_png.cpp - the PNG writer's bytes and time for each master given,
// for bench_png.py to set beside the other PNG writers and zopfli's limit.
//
//   bench_png.exe OUTPUT_FOLDER MASTER.png...
//
// Each master is decoded as an icon entry is (stored samples, always RGBA),
// encoded three times by EncodePng and written to OUTPUT_FOLDER under its own
// name; one line per master: name, bytes, fastest of the three in milliseconds.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "imaging/png_reader.h"
#include "imaging/png_writer.h"
#include "model/win32_holders.h"
#include "support/test_support.h"

namespace {

double Milliseconds()
{
    LARGE_INTEGER frequency, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&now);
    return now.QuadPart * 1000.0 / frequency.QuadPart;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 3) {
        fprintf(stderr, "bench_png.exe OUTPUT_FOLDER MASTER.png...\n");
        return 2;
    }
    const std::wstring folder = argv[1];
    CreateDirectoryW(folder.c_str(), nullptr);
    int failed = 0;
    for (int i = 2; i < argc; ++i) {
        const std::wstring path = argv[i];
        const std::wstring name = path.substr(path.find_last_of(L"/\\") + 1);
        const std::vector<unsigned char> file = ReadWholeFile(path);
        ScopedGdiObject<HBITMAP> image(
            DecodePngBytes(file.data(), file.size(), PNGREAD_STORED_SAMPLES | PNGREAD_ALWAYS_ALPHA));
        DataStream png;
        double fastest = 1e300;
        bool encoded = image.handle != nullptr;
        for (int run = 0; run < 3 && encoded; ++run) {
            DataStream stream;
            const double start = Milliseconds();
            encoded = EncodePng(stream, image.handle);
            fastest = std::min(fastest, Milliseconds() - start);
            png = stream;
        }
        if (!encoded || !WriteWholeFile(folder + L"/" + name, png.data, png.size)) {
            printf("%s\tfailed\n", Utf8(name).c_str());
            ++failed;
            continue;
        }
        printf("%s\t%u\t%.1f\n", Utf8(name).c_str(), png.size, fastest);
        fflush(stdout);
    }
    return failed ? 1 : 0;
}
