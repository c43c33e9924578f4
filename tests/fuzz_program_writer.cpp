// tests/fuzz_program_writer.cpp - an icon written into mutated programs, in
// one process.
//
//   fuzz_program_writer.exe COUNT [SEED]
//
// Without a seed one is made from the clock and printed, so that every run
// tries other inputs and a failing one can be repeated.
//
// The programs are Wine's own from the prefix (PE32+ and PE32), this build's
// Pictavor.exe and a copy of notepad with an overlay. Each is mutated (edits
// aimed at the headers, the section table, the data directories and the
// resource tree, and whole-file edits), placed to end where an inaccessible
// page begins, and written into with WriteProgramIcon: the first group, a
// group by name or number, or a new one. Each is either refused with a known
// reason and nothing written, or written and then read back by our reader:
// the group holds the icon's entries, every other resource and the overlay
// are as in the mutated program (CheckWrittenProgram), and the written
// program's headers are sound. A failure keeps its input as
// fuzz-program.bin (and what was written from it as
// fuzz-program-written.bin) and ends the run with exit code 1; an access violation
// with code 2; an input that takes more than 30 s (a hang) with code 4. After
// the last input the heaps' blocks in use must be no larger by as many bytes
// as there were inputs (a leak, code 3).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "icon/pe_resource_writer.h"
#include "icon/program_icon_writer.h"
#include "icon/program_icons.h"
#include "support/icon_samples.h"
#include "support/program_writes.h"
#include "support/test_support.h"

namespace {

uint32_t seed, state;
volatile unsigned long long currentIndex;
volatile LONG working;  // set while an input is being written
const std::vector<unsigned char>* currentBytes;
const std::vector<unsigned char>* writtenBytes;  // what was written from it, when it was

uint32_t Random()
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

void Keep(const char* what)
{
    std::fprintf(stderr, "fuzz: %s at input %llu with seed %lu; kept as fuzz-program.bin\n", what, currentIndex,
                 static_cast<unsigned long>(seed));
    std::fflush(stderr);
    if (currentBytes) WriteWholeFile(L"fuzz-program.bin", currentBytes->data(), currentBytes->size());
    if (writtenBytes && !writtenBytes->empty())
        WriteWholeFile(L"fuzz-program-written.bin", writtenBytes->data(), writtenBytes->size());
}

LONG WINAPI ReportCrash(EXCEPTION_POINTERS* pointers)
{
    char text[64];
    std::snprintf(text, sizeof text, "exception 0x%08lX", pointers->ExceptionRecord->ExceptionCode);
    Keep(text);
    ExitProcess(2);
}

// Ends the run when one input takes longer than any sound write could.
DWORD WINAPI Watch(void*)
{
    unsigned long long seen = ~0ull;
    for (;;) {
        Sleep(30000);
        if (working && seen == currentIndex) {
            Keep("no answer after 30 s");
            ExitProcess(4);
        }
        seen = currentIndex;
    }
}

struct SAMPLE {
    std::vector<unsigned char> bytes;
    size_t headers = 0x400;          // the edits aimed at the headers stay before this
    size_t tree = 0, treeSize = 0;   // and those aimed at the resource tree inside this
    std::vector<RESOURCENAME> groups;
};

void Set32(std::vector<unsigned char>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4 && at + i < b.size(); ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

bool Prepare(SAMPLE& s)
{
    PEIMAGE image;
    PROGRAMWRITEERROR reason;
    if (!ReadPeImage({s.bytes.data(), s.bytes.size()}, image, &reason)) return false;
    s.headers = image.sizeOfHeaders;
    for (const PESECTIONHEADER& section : image.sections)
        if (image.resourceRva >= section.virtualAddress && image.resourceRva - section.virtualAddress < section.rawSize) {
            s.tree = section.rawOffset + (image.resourceRva - section.virtualAddress);
            s.treeSize = std::min<size_t>(section.rawSize - (image.resourceRva - section.virtualAddress), 64 * 1024);
        }
    std::vector<ICONGROUP> groups;
    if (ListIconGroups(s.bytes.data(), s.bytes.size(), groups))
        for (const ICONGROUP& g : groups) s.groups.push_back({g.name, g.id});
    return s.treeSize != 0;
}

void Mutate(std::vector<unsigned char>& bytes, const SAMPLE& s)
{
    static const uint32_t values[] = {0, 1, 2, 3, 0x10, 0x7F, 0xFF, 0x100, 0x200, 0x1000, 0x7FFF, 0xFFFF, 0x10000,
                                      0x7FFFFFFF, 0x80000000, 0x80000010, 0xFFFFFFFF, 0xFFFFFFF0};
    for (int e = 1 + Random() % 4; e > 0 && !bytes.empty(); --e) {
        const bool header = Random() % 2 == 0;
        const size_t at = (header ? Random() % s.headers : s.tree + Random() % s.treeSize) & ~size_t{1};
        if (at + 4 > bytes.size()) continue;
        const uint32_t value = values[Random() % (sizeof values / sizeof values[0])];
        switch (Random() % 5) {
        case 0: Set32(bytes, at, value); break;
        case 1: bytes[at] = static_cast<unsigned char>(value), bytes[at + 1] = static_cast<unsigned char>(value >> 8); break;
        case 2: Set32(bytes, at, (bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t{bytes[at + 3]} << 24) + (Random() % 64) - 32); break;
        case 3: Set32(bytes, at, 0x80000000u | ((Random() % s.treeSize) & ~7u)); break;
        default: bytes[Random() % bytes.size()] ^= static_cast<unsigned char>(1u << (Random() % 8)); break;
        }
    }
    switch (Random() % 8) {
    case 0: bytes.resize(Random() % bytes.size()); break;
    case 1: bytes.insert(bytes.end(), 1 + Random() % 300, static_cast<unsigned char>(Random())); break;
    default: break;
    }
}

size_t HeapBytesInUse()
{
    std::vector<HANDLE> heaps(GetProcessHeaps(0, nullptr) + 16);
    heaps.resize(GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data()));
    size_t total = 0;
    for (HANDLE heap : heaps) {
        if (!HeapLock(heap)) continue;
        PROCESS_HEAP_ENTRY entry = {};
        while (HeapWalk(heap, &entry))
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) total += entry.cbData;
        HeapUnlock(heap);
    }
    return total;
}

}  // namespace

int main(int argc, char** argv)
{
    const unsigned long long count = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000;
    seed = argc > 2 ? static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10))
                    : static_cast<uint32_t>(GetTickCount() ^ GetCurrentProcessId() << 16 ^ time(nullptr));
    if (!seed) seed = 1;
    state = seed;
    std::printf("fuzz: seed %lu (again: fuzz_program_writer.exe %llu %lu)\n", static_cast<unsigned long>(seed), count,
                static_cast<unsigned long>(seed));
    std::fflush(stdout);
    SetUnhandledExceptionFilter(ReportCrash);
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);

    wchar_t windows[MAX_PATH] = L"";
    GetWindowsDirectoryW(windows, MAX_PATH);
    const std::wstring folder(windows);
    std::vector<SAMPLE> samples;
    for (const std::wstring& path : {folder + L"\\system32\\notepad.exe", folder + L"\\system32\\iexplore.exe",
                                     folder + L"\\syswow64\\notepad.exe", folder + L"\\syswow64\\winemine.exe",
                                     BinaryPath(L"Pictavor.exe")}) {
        SAMPLE s;
        s.bytes = ReadWholeFile(path);
        if (Prepare(s)) samples.push_back(std::move(s));
    }
    if (samples.empty()) {
        std::fprintf(stderr, "fuzz: no programs found\n");
        return 1;
    }
    // One with an overlay.
    SAMPLE overlaid = samples.front();
    for (int i = 0; i < 777; ++i) overlaid.bytes.push_back(static_cast<unsigned char>(i * 13));
    samples.push_back(overlaid);

    const std::vector<unsigned char> icon = MakeWrittenIcon();
    size_t largest = 0;
    for (const SAMPLE& s : samples) largest = std::max(largest, s.bytes.size());
    GUARDEDBYTES guarded(largest + 300);
    std::vector<unsigned char> bytes, written;
    bytes.reserve(guarded.capacity);
    written.reserve(largest * 2);
    currentBytes = &bytes;
    writtenBytes = &written;
    CloseHandle(CreateThread(nullptr, 0, Watch, nullptr, 0, nullptr));

    unsigned long long wroteCount = 0, refusals[PROGRAMWRITE_NO_MEMORY + 1] = {};
    const size_t heapBefore = HeapBytesInUse();
    const DWORD start = GetTickCount();
    for (currentIndex = 0; currentIndex < count; ++currentIndex) {
        const SAMPLE& sample = samples[Random() % samples.size()];
        bytes = sample.bytes;
        Mutate(bytes, sample);
        if (bytes.size() > guarded.capacity) bytes.resize(guarded.capacity);
        RESOURCENAME group;  // the first group
        const uint32_t pick = Random() % 4;
        if (pick == 1 && !sample.groups.empty()) group = sample.groups[Random() % sample.groups.size()];
        if (pick == 2) group.id = static_cast<uint16_t>(1 + Random() % 0xFFFF);
        if (pick == 3) group.name = L"FUZZ";
        const unsigned char* placed = guarded.Place(bytes);
        PROGRAMWRITEERROR reason = PROGRAMWRITE_NONE;
        working = 1;
        const bool wrote = WriteProgramIcon({placed, bytes.size()}, group, {icon.data(), icon.size()}, written, &reason);
        working = 0;
        if (currentIndex % 10000 == 9999) {
            std::printf("fuzz: %llu programs, %.0f s\n", currentIndex + 1, (GetTickCount() - start) / 1000.0);
            std::fflush(stdout);
        }
        if (!wrote) {
            if (!written.empty() || reason == PROGRAMWRITE_NONE || reason > PROGRAMWRITE_NO_MEMORY ||
                GetLastError() != ProgramWriteSystemError(reason)) {
                Keep("a refusal without its reason, or with output");
                return 1;
            }
            ++refusals[reason];
            continue;
        }
        ++wroteCount;
        PEIMAGE image;
        PROGRAMWRITEERROR again;
        if (!ReadPeImage({bytes.data(), bytes.size()}, image, &again)) {
            Keep("a program written whose headers were not sound");
            return 1;
        }
        PEIMAGE after;
        if (!ReadPeImage({written.data(), written.size()}, after, &again)) {
            Keep("a written program whose headers are not sound");
            return 1;
        }
        const std::string failure = CheckWrittenProgram(bytes, written, icon, group, bytes.size() - image.imageEnd);
        if (!failure.empty()) {
            Keep(failure.c_str());
            return 1;
        }
    }
    // Measured with the buffers as they were before the first input.
    const size_t heapAfter = HeapBytesInUse();
    currentBytes = nullptr;
    std::printf("fuzz: %llu programs in %.1f s: %llu written and read back; refused: %llu signed, %llu damaged, "
                "%llu not rewritable, %llu out of memory; heap in use %+lld bytes\n",
                count, (GetTickCount() - start) / 1000.0, wroteCount, refusals[PROGRAMWRITE_SIGNED],
                refusals[PROGRAMWRITE_DAMAGED], refusals[PROGRAMWRITE_NOT_REWRITABLE], refusals[PROGRAMWRITE_NO_MEMORY],
                static_cast<long long>(heapAfter) - static_cast<long long>(heapBefore));
    if (heapAfter > heapBefore + count) {
        std::fprintf(stderr, "fuzz: the heaps hold %zu bytes more than before\n", heapAfter - heapBefore);
        return 3;
    }
    return 0;
}
