// tests/bench_imaging.cpp - throughput of the readers, the preview, the PNG
// writer and the icon entry builders, beside a plain memory copy of the same
// pixels as the ceiling, and the time of one whole icon job.
//
//   bench_imaging.exe
//
// Prints megapixels per second for square images of 16, 256 and 1024 pixels,
// then milliseconds for seven PNG files with alpha added, previewed, built
// and written as one icon.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "window/add_files.h"

#include "commandline/command_line_build.h"
#include "icon/entry_builders.h"
#include "icon/icon_builder.h"
#include "icon/icon_file.h"
#include "imaging/bitmap_utils.h"
#include "imaging/bmp_reader.h"
#include "imaging/png_reader.h"
#include "imaging/png_writer.h"
#include "resources/resource.h"
#include "support/bench_support.h"
#include "support/bitmaps.h"
#include "support/test_support.h"
#include "window/app_state.h"
#include "window/dialog_document.h"
#include "window/list_commands.h"
#include "window/main_dialog.h"

namespace {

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

// Files the readers and Pillow both decode, under /tmp so that a native
// process finds them by the same name.
struct READERFILE {
    int side;
    const char* picture;
    std::string bmp, png;  // Unix paths
};

// Runs Debian's python3-pil on the files in a native process (Wine starts
// Linux programs as they are) and returns its megapixels per second, in order.
std::vector<double> PillowRates(const std::vector<std::string>& unixPaths)
{
    const std::string results = "/tmp/pictavor-bench-pil-" + std::to_string(GetCurrentProcessId()) + ".txt";
    std::wstring line = L"Z:\\usr\\bin\\python3 " + FromUtf8(PICTAVOR_SOURCE_DIR) + L"/tests/bench_pil.py " + FromUtf8(results);
    for (const std::string& p : unixPaths) line += L" " + FromUtf8(p);
    DeleteFileW(WindowsPath(results).c_str());
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    std::vector<double> rates;
    if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) return rates;
    WaitForSingleObject(process.hProcess, 600000);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    // The native process is not a Windows one to wait for: its results file tells when it is done.
    for (int i = 0; i < 1200 && rates.size() < unixPaths.size(); ++i) {
        rates.clear();
        const std::vector<unsigned char> text = ReadWholeFile(WindowsPath(results));
        const std::string s(text.begin(), text.end());
        for (size_t at = 0, end; (end = s.find('\n', at)) != std::string::npos; at = end + 1)
            rates.push_back(std::atof(s.substr(at, end - at).c_str()));
        if (rates.size() < unixPaths.size()) Sleep(100);
    }
    DeleteFileW(WindowsPath(results).c_str());
    return rates;
}

void CompareReadersWithPillow()
{
    std::vector<READERFILE> files;
    std::vector<std::string> unixPaths;
    for (int side : {16, 256, 1024}) {
        for (const char* picture : {"compressible", "noisy"}) {
            HBITMAP image = MakeSection(side, side, 32);
            unsigned char* bits = SectionBits(image);
            uint32_t seed = 7;
            for (int i = 0; i < side * side * 4; ++i) {
                seed = seed * 1664525u + 1013904223u;
                bits[i] = picture[0] == 'c' ? static_cast<unsigned char>((i / 4 % side + i / 4 / side) / 8 + (i % 4) * 40)
                                            : static_cast<unsigned char>(seed >> 24);
            }
            const std::string base = "/tmp/pictavor-bench-" + std::to_string(side) + "-" + picture;
            READERFILE f = {side, picture, base + ".bmp", base + ".png"};
            const std::vector<unsigned char> bmp =
                MakeBmp(side, side, 32, BI_RGB, {}, std::vector<unsigned char>(bits, bits + side * side * 4));
            WriteWholeFile(WindowsPath(f.bmp), bmp.data(), bmp.size());
            DataStream png;
            EncodePng(png, image);
            WriteWholeFile(WindowsPath(f.png), png.data, png.size);
            DeleteObject(image);
            files.push_back(f);
            unixPaths.push_back(f.bmp);
            unixPaths.push_back(f.png);
        }
    }
    const std::vector<double> pillow = PillowRates(unixPaths);
    std::printf("\n%-6s %-13s %14s %12s %7s %12s %12s %7s   (megapixels per second, 32-bit files)\n", "size",
                "picture", "LoadBitmapFile", "Pillow BMP", "ratio", "LoadPngFile", "Pillow PNG", "ratio");
    for (size_t i = 0; i < files.size(); ++i) {
        const READERFILE& f = files[i];
        const double pixels = static_cast<double>(f.side) * f.side;
        const std::wstring bmp = WindowsPath(f.bmp), png = WindowsPath(f.png);
        const double bmpRate = Measure(pixels, [&] { DeleteObject(LoadBitmapFile(bmp.c_str())); });
        const double pngRate = Measure(pixels, [&] { DeleteObject(LoadPngFile(png.c_str())); });
        const double pilBmp = pillow.size() > 2 * i ? pillow[2 * i] : 0, pilPng = pillow.size() > 2 * i + 1 ? pillow[2 * i + 1] : 0;
        std::printf("%-6d %-13s %14.1f %12.1f %7.2f %12.1f %12.1f %7.2f\n", f.side, f.picture, bmpRate, pilBmp,
                    pilBmp > 0 ? bmpRate / pilBmp : 0.0, pngRate, pilPng, pilPng > 0 ? pngRate / pilPng : 0.0);
        DeleteFileW(bmp.c_str());
        DeleteFileW(png.c_str());
    }
}

std::string Figure(double rate)
{
    char text[32];
    std::snprintf(text, sizeof text, " %12.1f", rate);
    return text;
}

std::vector<std::string> builderLines;

// The job's seven PNG files with alpha, 16 to 256 pixels.
std::vector<std::wstring> WriteJobFiles()
{
    std::vector<std::wstring> files;
    for (int side : {16, 24, 32, 48, 64, 128, 256}) {
        HBITMAP image = MakeSection(side, side, 32);
        unsigned char* bits = SectionBits(image);
        for (int i = 0; i < side * side * 4; ++i) bits[i] = static_cast<unsigned char>(i * 31 ^ i >> 7);
        DataStream png;
        EncodePng(png, image);
        DeleteObject(image);
        files.push_back(TempFilePath(L"job" + std::to_wstring(side) + L".png"));
        WriteWholeFile(files.back(), png.data, png.size);
    }
    return files;
}

// Drops seven PNG files on the real dialog (reading, preview, list), builds
// their entries and writes the icon: what a user waits for, in milliseconds.
double WholeJobMilliseconds()
{
    appInstance = GetModuleHandleW(nullptr);
    const std::vector<std::wstring> files = WriteJobFiles();
    const std::wstring icon = TempFilePath(L"job.ico");
    ICONDOCUMENT document;
    MAINDIALOGDATA data = {&document, nullptr};
    HWND dialog = CreateDialogParamW(appInstance, MAKEINTRESOURCEW(IDD_MAIN), nullptr, MainDialogProc,
                                     reinterpret_cast<LPARAM>(&data));
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
        const double start = Seconds();
        SendMessageW(dialog, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(files)), 0);
        std::vector<BUILTENTRY> entries;
        BuildIconEntries(document.items, document.customColor, entries);
        WriteIconFile(icon.c_str(), entries);
        const double elapsed = (Seconds() - start) * 1000;
        if (elapsed < best) best = elapsed;
        // Not the Clear command: it asks before dropping a list that was not written.
        ClearImageList(dialog);
    }
    DestroyWindow(dialog);
    for (const std::wstring& f : files) DeleteFileW(f.c_str());
    DeleteFileW(icon.c_str());
    return best;
}

// The same seven files through the command line's code (what Pictavor.com
// runs after its start), best of five, in milliseconds.
double CommandLineJobMilliseconds()
{
    CLIREQUEST request;
    request.action = CLI_BUILD;
    request.output = TempFilePath(L"job-command-line.ico");
    for (const std::wstring& path : WriteJobFiles()) {
        CLIIMAGE file;
        file.path = path;
        request.images.push_back(file);
    }
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
        std::wstring messages;
        const double start = Seconds();
        if (BuildIconFromCommandLine(request, messages) != CLIEXIT_WRITTEN) return -1;
        const double elapsed = (Seconds() - start) * 1000;
        if (elapsed < best) best = elapsed;
    }
    for (const CLIIMAGE& file : request.images) DeleteFileW(file.path.c_str());
    DeleteFileW(request.output.c_str());
    return best;
}

}  // namespace

int main()
{
    std::printf("%-6s %12s %14s %12s %12s %12s   (megapixels per second)\n", "size", "memcpy", "LoadBitmapFile",
                "LoadPngFile", "CreatePreview", "EncodePng");
    for (int side : {16, 256, 1024}) {
        const double pixels = static_cast<double>(side) * side;
        HBITMAP image = MakeSection(side, side, 32);
        unsigned char* bits = SectionBits(image);
        for (int i = 0; i < side * side * 4; ++i) bits[i] = static_cast<unsigned char>((i * 7919) >> 5 ^ i);

        // The same picture as a 32-bit BMP file and as a PNG file.
        const uint32_t bytes = side * side * 4;
        std::vector<unsigned char> bmp = MakeBmp(side, side, 32, BI_RGB, {}, std::vector<unsigned char>(bits, bits + bytes));
        const std::wstring bmpPath = TempFilePath(L"bench.bmp"), pngPath = TempFilePath(L"bench.png");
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
        const double bmpRate = Measure(pixels, [&] { DeleteObject(LoadBitmapFile(bmpPath.c_str())); });
        const double pngRate = Measure(pixels, [&] { DeleteObject(LoadPngFile(pngPath.c_str())); });
        const double previewRate = Measure(pixels, [&] { DeleteObject(CreatePreview(image, 90, 90)); });
        const double encodeRate = Measure(pixels, [&] {
            DataStream png;
            EncodePng(png, image);
        });
        std::printf("%-6d %12.1f %14.1f %12.1f %12.1f %12.1f\n", side, ceiling, bmpRate, pngRate, previewRate, encodeRate);

        HBITMAP mask = MakeSection(side, side, 24);
        const double opaqueRate = Measure(pixels, [&] {
            BUILTENTRY entry;
            BuildOpaqueEntry(entry, image);
        });
        const double keyRate = Measure(pixels, [&] {
            BUILTENTRY entry;
            BuildColorKeyEntry(entry, image, 0, CLR_INVALID);
        });
        const double maskRate = Measure(pixels, [&] {
            BUILTENTRY entry;
            BuildAlphaMaskEntry(entry, image, mask);
        });
        const double channelRate = Measure(pixels, [&] {
            BUILTENTRY entry;
            BuildAlphaChannelEntry(entry, image);
        });
        const double pngEntryRate = Measure(pixels, [&] {
            BUILTENTRY entry;
            BuildAlphaPngEntry(entry, image);
        });
        // Every entry needs a new block for its pixels; what a new block and one copy cost here.
        const double blockRate = Measure(pixels, [&] {
            void* block = HeapAlloc(GetProcessHeap(), 0, bytes);
            std::memcpy(block, bits, bytes);
            bits[0] ^= static_cast<unsigned char*>(block)[bytes / 2];
            HeapFree(GetProcessHeap(), 0, block);
        });
        builderLines.push_back(std::to_string(side) + "\t" + Figure(ceiling) + Figure(blockRate) + Figure(opaqueRate) + Figure(keyRate) +
                               Figure(maskRate) + Figure(channelRate) + Figure(pngEntryRate));
        DeleteObject(mask);
        DeleteFileW(bmpPath.c_str());
        DeleteFileW(pngPath.c_str());
        DeleteObject(image);
    }

    std::printf("\n%-6s %12s %12s %12s %12s %12s %12s %12s   (megapixels per second, 32-bit image)\n", "size",
                "memcpy", "block+memcpy", "Opaque", "ColorKey", "AlphaMask", "AlphaChannel", "AlphaPng");
    for (const std::string& line : builderLines) {
        const size_t tab = line.find('\t');
        std::printf("%-6s %s\n", line.substr(0, tab).c_str(), line.substr(tab + 1).c_str());
    }
    std::printf("\nwhole job, seven PNG files with alpha (16 to 256 pixels): %.1f ms\n", WholeJobMilliseconds());
    std::printf("the same job through the command line's code: %.1f ms\n", CommandLineJobMilliseconds());
    CompareReadersWithPillow();
    return 0;
}
