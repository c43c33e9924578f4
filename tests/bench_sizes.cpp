// tests/bench_sizes.cpp - the sizes command's speed beside Pillow's (and
// stb_image_resize's, where its header is installed): the 14 standard sizes
// made from one master at 1024 x 1024 and 4096 x 4096, best of 15 and 3 runs.
//
//   bench_sizes.exe
//
// Prints for each master the line
//   sizes from 1024x1024: ours X ms, Pillow box Y ms, Pillow lanczos Z ms
// then the details: the resampler alone (into blocks that were used before),
// and stb_image_resize's box filter in stored values and in linear light.
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "icon/sized_images.h"

#include "imaging/area_resample.h"
#include "support/bench_support.h"
#include "support/bitmaps.h"
#include "support/test_support.h"

#if __has_include(<stb_image_resize.h>)
#define PICTAVOR_HAVE_STB 1
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STBIR_NO_ALPHA_EPSILON
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#include <stb_image_resize.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
#endif

namespace {

// No item here is on the "Custom..." colour row.
constexpr COLORREF kCustom = RGB(0, 0, 0);

// A logo-like master: a few flat shapes with smooth edges and a gradient on a
// transparent background, top row first in a DIB section's bottom-up memory.
HBITMAP MakeMaster(int side)
{
    HBITMAP master = MakeSection(side, side, 32);
    unsigned char* bits = SectionBits(master);
    const double c = side / 2.0, r = side * 0.42;
    for (int y = 0; y < side; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(bits + static_cast<size_t>(side - 1 - y) * side * 4);
        for (int x = 0; x < side; ++x) {
            const double d = std::hypot(x + 0.5 - c, y + 0.5 - c);
            double alpha = r + 0.5 - d;  // one pixel of smooth edge
            alpha = alpha < 0 ? 0 : alpha > 1 ? 1 : alpha;
            const unsigned red = static_cast<unsigned>(255.0 * x / side), green = 120;
            unsigned blue = static_cast<unsigned>(255.0 * y / side);
            if (std::fabs(x - c) < side * 0.08 || std::fabs(y - c) < side * 0.08) blue = 255;
            const unsigned a = static_cast<unsigned>(alpha * 255 + 0.5);
            row[x] = a ? (a << 24 | red << 16 | green << 8 | blue) : 0;
        }
    }
    return master;
}

// Runs Debian's python3-pil on the raw masters in a native process (Wine
// starts Linux programs as they are) and returns its times, box and Lanczos per master.
std::vector<double> PillowTimes(const std::vector<std::string>& masterFiles, int runs)
{
    const std::string results = "/tmp/pictavor-bench-sizes-" + std::to_string(GetCurrentProcessId()) + ".txt";
    std::string line = "Z:\\usr\\bin\\python3 " + std::string(PICTAVOR_SOURCE_DIR) + "/tests/bench_sizes.py " +
                       results + " " + std::to_string(runs);
    for (const std::string& s : masterFiles) line += " " + s;
    DeleteFileW(WindowsPath(results).c_str());
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    std::vector<double> times;
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return times;
    WaitForSingleObject(process.hProcess, 600000);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    // The native process is not a Windows one to wait for: its results file tells when it is done.
    for (int i = 0; i < 6000; ++i) {
        const std::vector<unsigned char> text = ReadWholeFile(WindowsPath(results));
        if (!text.empty()) {
            const std::string s(text.begin(), text.end());
            for (size_t at = 0, end; (end = s.find('\n', at)) != std::string::npos; at = end + 1)
                times.push_back(std::atof(s.substr(at, end - at).c_str()));
            break;
        }
        Sleep(100);
    }
    DeleteFileW(WindowsPath(results).c_str());
    return times;
}

struct MASTER {
    int side;
    HBITMAP image;
    std::string raw;  // Unix path of its pixels, top row first
};

}  // namespace

int main()
{
    // Best of 15 runs from the small master, of 3 from the large one, for each contender.
    const int runsFor[] = {15, 3};
    std::vector<MASTER> masters;
    std::vector<std::string> masterFiles;
    for (int side : {1024, 4096}) {
        MASTER m = {side, MakeMaster(side), "/tmp/pictavor-bench-sizes-" + std::to_string(side) + ".raw"};
        // Top row first for Pillow: the section's rows reversed.
        const unsigned char* bits = SectionBits(m.image);
        std::vector<unsigned char> raw(static_cast<size_t>(side) * side * 4);
        for (int y = 0; y < side; ++y)
            std::memcpy(&raw[static_cast<size_t>(y) * side * 4], bits + static_cast<size_t>(side - 1 - y) * side * 4,
                        static_cast<size_t>(side) * 4);
        WriteWholeFile(WindowsPath(m.raw), raw.data(), raw.size());
        masterFiles.push_back(m.raw);
        masterFiles.push_back(std::to_string(side));
        masterFiles.push_back(std::to_string(side));
        masters.push_back(m);
    }
    std::vector<double> pillow;
    for (size_t k = 0; k < masters.size(); ++k) {
        const std::vector<std::string> one(masterFiles.begin() + 3 * k, masterFiles.begin() + 3 * k + 3);
        for (double t : PillowTimes(one, runsFor[k])) pillow.push_back(t);
    }

    const size_t sizeCount = sizeof kStandardSides / sizeof kStandardSides[0];
    std::vector<std::string> details;
    for (size_t k = 0; k < masters.size(); ++k) {
        const MASTER& m = masters[k];
        const int runs = runsFor[k];
        ICONITEM item;
        item.image = m.image;
        item.mode = MODE_ALPHA;
        // What the command does: new sections for every size, made from the item.
        bool failed = false;
        const double ours = BestMilliseconds(runs, [&] {
            SIZEDIMAGE images[sizeCount];
            if (!MakeSizedImages(item, kCustom, kStandardSides, sizeCount, images)) failed = true;
            for (SIZEDIMAGE& image : images) DeleteObject(image.image);
        });
        if (failed) std::printf("MakeSizedImages failed: error %lu\n", GetLastError());
        const double box = pillow.size() > 2 * k ? pillow[2 * k] : 0, lanczos = pillow.size() > 2 * k + 1 ? pillow[2 * k + 1] : 0;
        std::printf("sizes from %dx%d: ours %.1f ms, Pillow box %.1f ms, Pillow lanczos %.1f ms\n", m.side, m.side, ours,
                    box, lanczos);

        // The resampler alone, into blocks used before; and the library beside it.
        std::vector<std::vector<unsigned char>> outputs;
        std::vector<AREATARGET> targets;
        for (int side : kStandardSides) outputs.emplace_back(static_cast<size_t>(side) * side * 4);
        for (size_t i = 0; i < sizeCount; ++i)
            targets.push_back({outputs[i].data(), kStandardSides[i] * 4, kStandardSides[i], kStandardSides[i], 4});
        const unsigned char* bits = SectionBits(m.image);
        const double alone = BestMilliseconds(runs, [&] {
            ResampleArea(bits, m.side * 4, m.side, m.side, targets.data(), targets.size());
        });
        char line[200];
        std::snprintf(line, sizeof line, "details from %dx%d: resampler alone %.1f ms", m.side, m.side, alone);
        std::string detail = line;
#ifdef PICTAVOR_HAVE_STB
        for (stbir_colorspace space : {STBIR_COLORSPACE_LINEAR, STBIR_COLORSPACE_SRGB}) {
            const double stb = BestMilliseconds(runs, [&] {
                for (size_t i = 0; i < sizeCount; ++i)
                    stbir_resize_uint8_generic(bits, m.side, m.side, m.side * 4, outputs[i].data(), kStandardSides[i],
                                               kStandardSides[i], kStandardSides[i] * 4, 4, 3, 0, STBIR_EDGE_CLAMP,
                                               STBIR_FILTER_BOX, space, nullptr);
            });
            std::snprintf(line, sizeof line, ", stb box %s %.1f ms",
                          space == STBIR_COLORSPACE_LINEAR ? "in stored values" : "in linear light", stb);
            detail += line;
        }
#else
        detail += ", stb_image_resize not installed";
#endif
        details.push_back(detail);
    }
    for (const std::string& d : details) std::printf("%s\n", d.c_str());
    for (MASTER& m : masters) {
        DeleteObject(m.image);
        DeleteFileW(WindowsPath(m.raw).c_str());
    }
    return 0;
}
