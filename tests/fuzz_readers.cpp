// tests/fuzz_readers.cpp - feeds mutated corpus files to the BMP reader, the
// system's BMP loader and the PNG reader in one process.
//
//   fuzz_readers.exe COUNT [SEED]
//
// Without a seed one is made from the clock and printed, so that every run
// tries other inputs and a failing one can be repeated.
//
// The system's loader sees only inputs that pass BmpBlocksPresent, the check
// that is to stand before it wherever a file is read: Wine's loader reads past
// the end of a file that is shorter than its header says.
//
// Every input is mutated in memory, written to disk and read by all three.
// An access violation is reported with the input that caused it (kept as
// fuzz-crash.bin) and ends the run with exit code 2. After the last input a
// fresh bitmap and a fresh file must still be possible: a reader that leaked a
// GDI object or a handle per input would have used them up by then.
#include <windows.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "imaging/bmp_reader.h"
#include "imaging/png_reader.h"
#include "support/test_support.h"

namespace {

std::wstring currentInput;
unsigned long long currentIndex;
uint32_t seed;
const char* currentReader = "";

LONG WINAPI ReportCrash(EXCEPTION_POINTERS* pointers)
{
    std::fprintf(stderr,
                 "fuzz: exception 0x%08lX in %s at input %llu (from %s) with seed %lu; kept as fuzz-crash.bin\n",
                 pointers->ExceptionRecord->ExceptionCode, currentReader, currentIndex, Utf8(currentInput).c_str(),
                 static_cast<unsigned long>(seed));
    std::fflush(stderr);
    CopyFileW(TempFilePath(L"fuzz.bin").c_str(), L"fuzz-crash.bin", FALSE);
    ExitProcess(2);
}

uint32_t state;
uint32_t Random()
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

void Mutate(std::vector<unsigned char>& bytes)
{
    const int edits = 1 + Random() % 8;
    for (int e = 0; e < edits && !bytes.empty(); ++e) {
        const size_t at = Random() % bytes.size();
        switch (Random() % 7) {
        case 0: bytes[at] ^= static_cast<unsigned char>(1u << (Random() % 8)); break;
        case 1: bytes[at] = static_cast<unsigned char>(Random()); break;
        case 2: {  // an interesting 32-bit value, where headers keep sizes and counts
            static const uint32_t values[] = {0, 1, 0x7F, 0xFF, 0x100, 0x7FFF, 0xFFFF, 0x10000, 0x7FFFFFFF,
                                              0x80000000, 0xFFFFFFFF, 0xFFFFFFFE, 40, 108, 124, 1078};
            const uint32_t v = values[Random() % (sizeof values / sizeof values[0])];
            const size_t spot = Random() % 2 ? at : Random() % std::min<size_t>(bytes.size(), 160);
            for (int i = 0; i < 4 && spot + i < bytes.size(); ++i) bytes[spot + i] = static_cast<unsigned char>(v >> (8 * i));
            break;
        }
        case 3: bytes.resize(at); break;
        case 4: bytes.insert(bytes.begin() + at, 1 + Random() % 64, static_cast<unsigned char>(Random())); break;
        case 5: bytes.erase(bytes.begin() + at, bytes.begin() + std::min(bytes.size(), at + 1 + Random() % 64)); break;
        default: {  // copy a block over another place
            const size_t from = Random() % bytes.size();
            const size_t n = std::min<size_t>({size_t(1 + Random() % 32), bytes.size() - from, bytes.size() - at});
            std::copy(bytes.begin() + from, bytes.begin() + from + n, bytes.begin() + at);
            break;
        }
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const unsigned long long count = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000;
    seed = argc > 2 ? static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10))
                    : static_cast<uint32_t>(GetTickCount() ^ GetCurrentProcessId() << 16 ^ time(nullptr));
    if (!seed) seed = 1;
    state = seed;
    std::printf("fuzz: seed %lu (again: fuzz_readers.exe %llu %lu)\n", static_cast<unsigned long>(seed), count,
                static_cast<unsigned long>(seed));
    std::fflush(stdout);
    SetUnhandledExceptionFilter(ReportCrash);
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);

    std::vector<std::wstring> files;
    for (const wchar_t* folder : {L"bmpsuite/g", L"bmpsuite/q", L"bmpsuite/b", L"bmpsuite/x", L"pngsuite/png"})
        for (const std::wstring& f : ListFiles(TestDataPath(folder), L"*.*"))
            files.push_back(f);
    for (const std::wstring& f : ListFiles(LibpngPath(L"contrib/testpngs/crashers"), L"*.png")) files.push_back(f);
    if (files.empty()) {
        std::fprintf(stderr, "fuzz: no corpus files found\n");
        return 1;
    }
    std::vector<std::vector<unsigned char>> corpus;
    for (const std::wstring& f : files) corpus.push_back(ReadWholeFile(f));

    const std::wstring path = TempFilePath(L"fuzz.bin");
    unsigned long long readBmp = 0, offeredSystem = 0, readSystem = 0, readPng = 0;
    const DWORD start = GetTickCount();
    for (currentIndex = 0; currentIndex < count; ++currentIndex) {
        const size_t pick = Random() % corpus.size();
        currentInput = files[pick];
        std::vector<unsigned char> bytes = corpus[pick];
        Mutate(bytes);
        if (!WriteWholeFile(path, bytes.data(), bytes.size())) {
            std::fprintf(stderr, "fuzz: can't write %s at input %llu\n", Utf8(path).c_str(), currentIndex);
            return 1;
        }
        currentReader = "LoadBmpFile";
        if (HBITMAP b = LoadBmpFile(path.c_str())) ++readBmp, DeleteObject(b);
        currentReader = "the system loader";
        if (BmpBlocksPresent(bytes.data(), bytes.size())) {
            ++offeredSystem;
            if (HBITMAP b = static_cast<HBITMAP>(LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0,
                                                            LR_CREATEDIBSECTION | LR_VGACOLOR | LR_LOADFROMFILE)))
                ++readSystem, DeleteObject(b);
        }
        currentReader = "LoadBitmapFile";
        if (HBITMAP b = LoadBitmapFile(path.c_str())) DeleteObject(b);
        currentReader = "LoadPngFile";
        if (HBITMAP b = LoadPngFile(path.c_str())) ++readPng, DeleteObject(b);
        if (currentIndex % 10000 == 9999)
            std::printf("fuzz: %llu inputs, %.0f s\n", currentIndex + 1, (GetTickCount() - start) / 1000.0), std::fflush(stdout);
    }
    DeleteFileW(path.c_str());
    const double seconds = (GetTickCount() - start) / 1000.0;

    // Nothing may have leaked: a new bitmap and a new file must still be possible.
    HBITMAP fresh = CreateBitmap(16, 16, 1, 32, nullptr);
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    const bool healthy = fresh && file != INVALID_HANDLE_VALUE;
    if (fresh) DeleteObject(fresh);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);

    std::printf("fuzz: %llu inputs from %zu corpus files in %.1f s (%.0f inputs/s)\n", count, files.size(), seconds,
                seconds > 0 ? count / seconds : 0.0);
    std::printf("fuzz: read by LoadBmpFile %llu, by the system loader %llu of %llu offered, by LoadPngFile %llu\n",
                readBmp, readSystem, offeredSystem, readPng);
    std::printf("fuzz: no access violation; fresh bitmap and file after the run: %s\n", healthy ? "yes" : "NO");
    return healthy ? 0 : 3;
}
