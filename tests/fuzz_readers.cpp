// tests/fuzz_readers.cpp - feeds mutated corpus files to the BMP reader, the
// system's BMP loader and the PNG reader, mutated icons to the icon reader
// and mutated programs to the program reader, in one process.
//
//   fuzz_readers.exe COUNT [SEED] [icons|programs]
//
// COUNT image files, COUNT icons and then COUNT / 10 programs; with "icons"
// the icons alone, with "programs" COUNT programs alone.
// Without a seed one is made from the clock and printed, so that every run
// tries other inputs and a failing one can be repeated.
//
// The system's loader sees only inputs that pass BmpBlocksPresent, the check
// that is to stand before it wherever a file is read: Wine's loader reads past
// the end of a file that is shorter than its header says.
//
// Every image input is mutated in memory, written to disk and read by all
// three; the BMP reader reads the file's bytes and decodes them, as the
// program does, and decodes them once more placed to end where an
// inaccessible page begins. An access violation is reported with the input that caused it (kept
// as fuzz-crash.bin) and ends the run with exit code 2. After the last input a
// fresh bitmap and a fresh file must still be possible: a reader that leaked a
// GDI object or a handle per input would have used them up by then.
//
// The icons are the program's own output (every kind of entry it writes, as
// icons and as animated cursors) and the icons inside Wine's own programs and
// libraries, read from the program files and written as icon files. Each is
// mutated in memory (whole-file edits, and edits aimed at the directory's
// counts, sizes and offsets and at the entries' headers, or at an animated
// cursor's chunk lengths and header), placed to end where an inaccessible page
// begins, and read by ReadIconBytes or ReadAniBytes; every sixteenth input
// that reads is also made into items, built again and given a directory. The GDI capacity and the process's
// private memory must be the same after the icons as before (exit code 3).
//
// The programs are Wine's own from the prefix (PE32+ and PE32) and this
// build's Pictavor.exe, held in memory. Each is mutated (edits aimed at the
// headers and the resource tree: counts, offsets, entries pointed at other
// tables, and whole-file edits), placed to end where an inaccessible page
// begins, and read by ListIconGroups and ReadIconGroup for one of its groups.
// The GDI capacity must be the same after the programs as before, and the
// heaps' blocks in use no larger by as many bytes as there were inputs (exit
// code 3); the private memory (PrivateUsage) is reported beside them.
#include <windows.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "icon/entry_item.h"

#include "document/icon_document.h"
#include "icon/ani_reader.h"
#include "icon/ani_writer.h"
#include "icon/icon_builder.h"
#include "icon/icon_file.h"
#include "icon/icon_reader.h"
#include "icon/program_icons.h"
#include "imaging/bmp_reader.h"
#include "imaging/png_reader.h"
#include "support/icon_samples.h"
#include "support/test_support.h"

#include <psapi.h>

namespace {

std::wstring currentInput;
unsigned long long currentIndex;
uint32_t seed;
const char* currentReader = "";
const std::vector<unsigned char>* currentBytes;  // an input held only in memory

LONG WINAPI ReportCrash(EXCEPTION_POINTERS* pointers)
{
    std::fprintf(stderr,
                 "fuzz: exception 0x%08lX in %s at input %llu (from %s) with seed %lu; kept as fuzz-crash.bin\n",
                 pointers->ExceptionRecord->ExceptionCode, currentReader, currentIndex, Utf8(currentInput).c_str(),
                 static_cast<unsigned long>(seed));
    std::fflush(stderr);
    if (currentBytes)
        WriteWholeFile(L"fuzz-crash.bin", currentBytes->data(), currentBytes->size());
    else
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

uint16_t Get16(const std::vector<unsigned char>& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }
uint32_t Get32(const std::vector<unsigned char>& b, size_t at) { return Get16(b, at) | Get16(b, at + 2) << 16; }
void Set32(std::vector<unsigned char>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4 && at + i < b.size(); ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

// An edit where icons keep what a reader trusts: the count, a record's size
// or offset, or a field of an entry's header.
void MutateIconFields(std::vector<unsigned char>& bytes)
{
    if (bytes.size() < 22) return;
    const uint32_t count = std::min<uint32_t>(Get16(bytes, 4), static_cast<uint32_t>((bytes.size() - 6) / 16));
    if (count == 0) return;
    const size_t record = 6 + 16 * (Random() % count);
    static const uint32_t values[] = {0, 1, 2, 3, 12, 39, 40, 41, 0x7F, 0xFF, 0x100, 0x7FFF, 0xFFFF, 0x10000,
                                      0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFFFFF0};
    const uint32_t value = values[Random() % (sizeof values / sizeof values[0])];
    const uint32_t offset = Get32(bytes, record + 12);
    switch (Random() % 6) {
    case 0:  // the count, now and then past 255
        bytes[4] = static_cast<unsigned char>(Random());
        bytes[5] = static_cast<unsigned char>(Random() % 3 ? 0 : Random());
        break;
    case 1: Set32(bytes, record + 8, Random() % 2 ? value : Get32(bytes, record + 8) + (Random() % 64) - 32); break;
    case 2: Set32(bytes, record + 12, Random() % 2 ? value : Get32(bytes, 6 + 16 * (Random() % count) + 12)); break;
    case 3: bytes[record + static_cast<size_t>(Random() % 8)] = static_cast<unsigned char>(Random()); break;
    default:  // width, height, bit count, compression or colours used of the entry's header
        if (offset < bytes.size()) {
            static const size_t fields[] = {0, 4, 8, 12, 14, 16, 32};
            Set32(bytes, offset + fields[Random() % 7], Random() % 2 ? value : Random());
        }
        break;
    }
}

// An edit where animated cursors keep what a reader trusts: a chunk's length,
// or the header's counts, rate and flags.
void MutateAniFields(std::vector<unsigned char>& bytes)
{
    std::vector<size_t> lengths = {4};
    for (size_t at = 12; at + 8 <= bytes.size(); ++at)
        for (const char* id : {"anih", "rate", "seq ", "LIST", "icon"})
            if (std::equal(id, id + 4, bytes.begin() + at)) lengths.push_back(at + 4);
    static const uint32_t values[] = {0, 1, 2, 3, 4, 35, 36, 37, 0xFF, 0xFFFF, 0x7FFFFFFF, 0xFFFFFFFF, 0xFFFFFFF8};
    const uint32_t value = values[Random() % (sizeof values / sizeof values[0])];
    const size_t at = lengths[Random() % lengths.size()];
    if (Random() % 3 == 0 && at + 4 < bytes.size() && std::equal(bytes.begin() + at - 4, bytes.begin() + at, "anih")) {
        static const size_t fields[] = {4, 8, 12, 28, 32};  // size, frames, steps, rate, flags
        Set32(bytes, at + 4 + fields[Random() % 5], Random() % 2 ? value : Random() % 16);
    } else {
        Set32(bytes, at, Random() % 2 ? value : Get32(bytes, at) + (Random() % 16) - 8);
    }
}

// An animated cursor's bytes, each item one frame, the rates differing.
std::vector<unsigned char> WriteItemsAsAnimatedCursor(const std::vector<ICONITEM>& items)
{
    std::vector<ANIFRAMEENTRIES> frames(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        if (!BuildIconEntries({items[i]}, RGB(0, 0, 0), frames[i].entries)) return {};
        frames[i].jiffies = static_cast<uint32_t>(1 + i);
    }
    std::vector<std::vector<unsigned char>> storage;
    std::vector<BYTESPAN> parts;
    if (!MakeAniFileParts(frames, storage, parts)) return {};
    std::vector<unsigned char> file;
    for (const BYTESPAN& part : parts) file.insert(file.end(), part.bytes, part.bytes + part.size);
    return file;
}

// Icons made by the program from every kind of item: one holding them all and
// one for each; and animated cursors of them, one also shown in a sequence.
void AddOwnIcons(std::vector<std::vector<unsigned char>>& icons, std::vector<std::string>& names)
{
    SAMPLEITEMS items;
    AddEveryKindOfItem(items);
    icons.push_back(WriteItemsAsIcon(items.list));
    names.push_back("every kind of entry");
    for (size_t i = 0; i < items.list.size(); ++i) {
        const std::vector<ICONITEM> one(1, items.list[i]);
        icons.push_back(WriteItemsAsIcon(one));
        names.push_back("own entry " + std::to_string(i));
    }
    std::vector<unsigned char> animated = WriteItemsAsAnimatedCursor(items.list);
    if (animated.size() < 56) return;
    icons.push_back(animated);
    names.push_back("animated cursor of every kind of entry");
    // The same frames shown twice over backwards: a "seq " chunk after the header, flag 2.
    const uint32_t frames = Get32(animated, 24);
    // Its rates go: the header's one rate shows every step.
    if (std::equal(animated.begin() + 56, animated.begin() + 60, "rate"))
        animated.erase(animated.begin() + 56, animated.begin() + 64 + 4 * frames);
    std::vector<unsigned char> sequence = {'s', 'e', 'q', ' ', 0, 0, 0, 0};
    Set32(sequence, 4, 8 * frames);
    for (uint32_t step = 0; step < 2 * frames; ++step)
        for (int k = 0; k < 4; ++k) sequence.push_back(static_cast<unsigned char>((frames - 1 - step % frames) >> (8 * k)));
    animated.insert(animated.begin() + 12 + 8 + 36, sequence.begin(), sequence.end());
    Set32(animated, 4, static_cast<uint32_t>(animated.size() - 8));
    Set32(animated, 20 + 8, 2 * frames);  // steps
    Set32(animated, 20 + 32, 3);          // flags: icons, sequenced
    icons.push_back(animated);
    names.push_back("animated cursor in a sequence");
}

// Each icon group of Wine's programs as an icon file. Entries over 64 KiB (the
// 256-pixel bitmaps) go into icons of their own, one in eight of them kept, so
// that copying inputs does not take the run's time.
void AddWineIcons(std::vector<std::vector<unsigned char>>& icons, std::vector<std::string>& names)
{
    size_t large = 0;
    for (const std::wstring& path : WineProgramPaths()) {
        std::vector<ICONGROUP> groups;
        if (!ListIconGroupsOfFile(path, groups)) continue;
        const std::string program(path.begin() + path.rfind(L'\\') + 1, path.end());
        for (const ICONGROUP& group : groups) {
            ICONENTRIES icon;
            if (!ReadIconGroupOfFile(path, group, icon)) continue;
            SAMPLEITEMS small;
            for (ICONENTRY& entry : icon.entries) {
                const bool big = entry.bytes.size > 65536;
                if (big && large++ % 8 != 0) continue;
                ICONITEM item;
                if (!MakeEntryItem(entry, item)) continue;
                if (big) {
                    SAMPLEITEMS alone;
                    alone.list.push_back(item);
                    icons.push_back(WriteItemsAsIcon(alone.list));
                    names.push_back(program + " large entry");
                } else {
                    small.list.push_back(item);
                }
            }
            if (small.list.empty()) continue;
            icons.push_back(WriteItemsAsIcon(small.list));
            names.push_back(program + " group " + (group.name.empty() ? std::to_string(group.id) : "named"));
        }
    }
}

// The process's committed private memory (Wine fills in PagefileUsage, not PrivateUsage).
size_t PrivateBytes()
{
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters.PagefileUsage;
}

struct ICONRUN {
    unsigned long long read = 0, entries = 0, refused = 0, built = 0;
    unsigned long long animated = 0, animatedRead = 0;  // inputs that were animated cursors
    unsigned long long errors[ICONERR_NO_MEMORY + 1] = {};
};

// Reads one input; one in sixteen that reads is also made into items, built again and given a directory.
// An animated cursor's input: read, and one in sixteen of those read made
// into items, one per entry, built again and written as frames.
void ReadAnimatedCursor(const unsigned char* bytes, size_t size, bool build, ICONRUN& run)
{
    ++run.animated;
    currentReader = "ReadAniBytes";
    ANICURSOR ani;
    if (!ReadAniBytes(bytes, size, ani)) {
        if (GetLastError() == ERROR_NOT_ENOUGH_MEMORY) ++run.errors[ICONERR_NO_MEMORY];
        return;
    }
    ++run.animatedRead;
    if (!build) return;
    currentReader = "the items of an animated cursor";
    SAMPLEITEMS items;
    for (ANIFRAME& frame : ani.frames)
        for (ICONENTRY& entry : frame.cursor.entries) {
            ICONITEM item;
            if (MakeEntryItem(entry, item)) items.list.push_back(item);
        }
    if (!WriteItemsAsAnimatedCursor(items.list).empty()) ++run.built;
}

void ReadIcon(const unsigned char* bytes, size_t size, bool build, ICONRUN& run)
{
    if (size >= 4 && std::equal(bytes, bytes + 4, "RIFF")) return ReadAnimatedCursor(bytes, size, build, run);
    ICONENTRIES icon;
    currentReader = "ReadIconBytes";
    if (!ReadIconBytes(bytes, size, icon)) {
        ++run.errors[icon.error];
        return;
    }
    ++run.read;
    run.entries += icon.entries.size();
    if (icon.refused) ++run.errors[icon.error];
    run.refused += icon.refused;
    if (!build) return;
    currentReader = "the items of an icon";
    SAMPLEITEMS items;
    for (ICONENTRY& entry : icon.entries) {
        ICONITEM item;
        if (MakeEntryItem(entry, item)) items.list.push_back(item);
    }
    std::vector<BUILTENTRY> built;
    std::vector<unsigned char> directory;
    if (BuildIconEntries(items.list, RGB(0, 0, 0), built) && MakeIconDirectory(built, directory)) ++run.built;
}

void FuzzIcons(const std::vector<std::vector<unsigned char>>& icons, const std::vector<std::string>& names,
               unsigned long long count, ICONRUN& run)
{
    size_t largest = 0;
    for (const std::vector<unsigned char>& icon : icons) largest = std::max(largest, icon.size());
    // Inputs end where an inaccessible page begins, so that reading past one faults.
    GUARDEDBYTES guarded(largest + 64 * 1024);
    std::vector<size_t> animatedSamples;
    for (size_t i = 0; i < icons.size(); ++i)
        if (icons[i].size() >= 4 && std::equal(icons[i].begin(), icons[i].begin() + 4, "RIFF")) animatedSamples.push_back(i);
    std::vector<unsigned char> bytes;
    currentBytes = &bytes;
    currentReader = "ReadIconBytes";
    const DWORD start = GetTickCount();
    for (currentIndex = 0; currentIndex < count; ++currentIndex) {
        // One input in eight is an animated cursor: they are few among the samples.
        const bool pickAnimated = !animatedSamples.empty() && Random() % 8 == 0;
        const size_t pick = pickAnimated ? animatedSamples[Random() % animatedSamples.size()] : Random() % icons.size();
        currentInput = FromUtf8(names[pick]);
        bytes = icons[pick];
        const bool animated = bytes.size() >= 4 && std::equal(bytes.begin(), bytes.begin() + 4, "RIFF");
        if (Random() % 2) animated ? MutateAniFields(bytes) : MutateIconFields(bytes);
        if (Random() % 4) Mutate(bytes);
        if (bytes.size() > guarded.capacity) bytes.resize(guarded.capacity);
        ReadIcon(guarded.Place(bytes), bytes.size(), currentIndex % 16 == 0, run);
        if (currentIndex % 100000 == 99999) {
            std::printf("fuzz: %llu icons, %.0f s\n", currentIndex + 1, (GetTickCount() - start) / 1000.0);
            std::fflush(stdout);
        }
    }
    currentBytes = nullptr;
}

// A program to mutate: its bytes, and where its resource tree begins in them.
struct PROGRAMSAMPLE {
    std::vector<unsigned char> bytes;
    std::string name;
    size_t tree = 0, treeSize = 0;  // the part of the resource section the edits aim at
};

uint32_t Field32(const std::vector<unsigned char>& b, size_t at) { return at + 4 <= b.size() ? Get32(b, at) : 0; }

// The resource section of a sound program, found from its headers.
bool FindResourceTree(PROGRAMSAMPLE& p)
{
    const std::vector<unsigned char>& b = p.bytes;
    const uint32_t pe = Field32(b, 0x3C);
    if (b.size() < 0x40 || Field32(b, pe) != 0x4550) return false;
    const uint16_t sections = static_cast<uint16_t>(Field32(b, pe + 6)), optionalSize = static_cast<uint16_t>(Field32(b, pe + 20));
    const size_t optional = pe + 24;
    const uint16_t magic = static_cast<uint16_t>(Field32(b, optional));
    const uint32_t rva = Field32(b, optional + (magic == 0x20b ? 112 : 96) + 2 * 8);
    for (uint16_t i = 0; i < sections; ++i) {
        const size_t s = optional + optionalSize + 40 * size_t{i};
        const uint32_t va = Field32(b, s + 12), raw = Field32(b, s + 16), pointer = Field32(b, s + 20);
        if (rva < va || rva - va >= raw || pointer + size_t{raw} > b.size()) continue;
        p.tree = pointer + (rva - va);
        p.treeSize = std::min<size_t>(raw - (rva - va), 64 * 1024);
        return true;
    }
    return false;
}

// An edit where programs keep what a reader trusts: a field of the headers,
// or of the resource tree (a count, an offset, an entry pointed at another
// place of the tree, which may make it loop).
void MutateProgramFields(std::vector<unsigned char>& bytes, const PROGRAMSAMPLE& sample)
{
    static const uint32_t values[] = {0, 1, 2, 3, 0x10, 0x7F, 0xFF, 0x100, 0x1000, 0x7FFF, 0xFFFF, 0x10000,
                                      0x7FFFFFFF, 0x80000000, 0x80000010, 0xFFFFFFFF, 0xFFFFFFF0};
    const bool header = Random() % 3 == 0;
    const size_t at = (header ? Random() % 0x400 : sample.tree + Random() % sample.treeSize) & ~size_t{1};
    if (at + 4 > bytes.size()) return;
    const uint32_t value = values[Random() % (sizeof values / sizeof values[0])];
    switch (Random() % 4) {
    case 0: Set32(bytes, at, value); break;
    case 1:  // a count or a 16-bit field
        bytes[at] = static_cast<unsigned char>(value);
        bytes[at + 1] = static_cast<unsigned char>(value >> 8);
        break;
    case 2: Set32(bytes, at, Get32(bytes, at) + (Random() % 64) - 32); break;
    default: Set32(bytes, at, 0x80000000u | ((Random() % sample.treeSize) & ~7u)); break;
    }
}

// Wine's programs with icons (this build's kind, and the 32-bit winemine and
// notepad) and this build's Pictavor.exe, each with its tree found.
std::vector<PROGRAMSAMPLE> ProgramSamples()
{
    std::vector<std::wstring> paths = WineProgramPaths();
    wchar_t windows[MAX_PATH] = L"";
    GetWindowsDirectoryW(windows, MAX_PATH);
    for (const wchar_t* name : {L"\\syswow64\\winemine.exe", L"\\syswow64\\notepad.exe"})
        if (sizeof(void*) == 8) paths.push_back(std::wstring(windows) + name);
    paths.push_back(BinaryPath(L"Pictavor.exe"));
    std::vector<PROGRAMSAMPLE> samples;
    for (const std::wstring& path : paths) {
        PROGRAMSAMPLE sample;
        sample.bytes = ReadWholeFile(path);
        sample.name = Utf8(path.substr(path.rfind(L'\\') + 1));
        if (FindResourceTree(sample)) samples.push_back(std::move(sample));
    }
    return samples;
}

// The process's committed private memory: PrivateUsage, which Wine leaves at
// 0 while it fills in PagefileUsage with the same count.
size_t PrivateUsage()
{
    PROCESS_MEMORY_COUNTERS_EX counters = {};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters);
    return counters.PrivateUsage ? counters.PrivateUsage : counters.PagefileUsage;
}

// The bytes of the blocks in use in every heap of the process: unlike the
// committed memory, which a heap may keep after its blocks are freed, this
// shows a leak of even one block.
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

struct PROGRAMRUN {
    unsigned long long listed = 0, groups = 0, read = 0, entries = 0, refused = 0;
    unsigned long long errors[ICONERR_NO_MEMORY + 1] = {};
};

// Lists the program's groups and reads one of them.
void ReadProgram(const unsigned char* bytes, size_t size, PROGRAMRUN& run)
{
    currentReader = "ListIconGroups";
    std::vector<ICONGROUP> groups;
    if (!ListIconGroups(bytes, size, groups)) {
        ++run.refused;
        return;
    }
    ++run.listed;
    run.groups += groups.size();
    currentReader = "ReadIconGroup";
    ICONENTRIES icon;
    if (ReadIconGroup(bytes, size, groups[Random() % groups.size()], icon))
        ++run.read, run.entries += icon.entries.size();
    else
        ++run.errors[icon.error];
}

void FuzzPrograms(const std::vector<PROGRAMSAMPLE>& programs, unsigned long long count, PROGRAMRUN& run)
{
    size_t largest = 0;
    for (const PROGRAMSAMPLE& p : programs) largest = std::max(largest, p.bytes.size());
    GUARDEDBYTES guarded(largest + 64 * 1024);
    std::vector<unsigned char> bytes;
    bytes.reserve(guarded.capacity + 64 * 8);
    currentBytes = &bytes;
    const DWORD start = GetTickCount();
    for (currentIndex = 0; currentIndex < count; ++currentIndex) {
        const PROGRAMSAMPLE& sample = programs[Random() % programs.size()];
        currentInput = FromUtf8(sample.name);
        bytes = sample.bytes;
        for (int e = 1 + Random() % 4; e > 0; --e) MutateProgramFields(bytes, sample);
        if (Random() % 4 == 0) Mutate(bytes);
        if (bytes.size() > guarded.capacity) bytes.resize(guarded.capacity);
        ReadProgram(guarded.Place(bytes), bytes.size(), run);
        if (currentIndex % 10000 == 9999) {
            std::printf("fuzz: %llu programs, %.0f s\n", currentIndex + 1, (GetTickCount() - start) / 1000.0);
            std::fflush(stdout);
        }
    }
    currentBytes = nullptr;
}

}  // namespace

int main(int argc, char** argv)
{
    const unsigned long long count = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000;
    seed = argc > 2 ? static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10))
                    : static_cast<uint32_t>(GetTickCount() ^ GetCurrentProcessId() << 16 ^ time(nullptr));
    const std::string mode = argc > 3 ? argv[3] : "";
    const bool iconsOnly = mode == "icons", programsOnly = mode == "programs";
    if (!seed) seed = 1;
    state = seed;
    std::printf("fuzz: seed %lu (again: fuzz_readers.exe %llu %lu%s)\n", static_cast<unsigned long>(seed), count,
                static_cast<unsigned long>(seed), mode.empty() ? "" : (" " + mode).c_str());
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
    size_t largestImage = 0;
    for (const std::vector<unsigned char>& file : corpus) largestImage = std::max(largestImage, file.size());
    // Room for what the edits add: at most eight insertions of 64 bytes.
    GUARDEDBYTES guardedImage(largestImage + 8 * 64);
    unsigned long long readBmp = 0, offeredSystem = 0, readSystem = 0, readPng = 0;
    const unsigned long long imageCount = iconsOnly || programsOnly ? 0 : count;
    const DWORD start = GetTickCount();
    for (currentIndex = 0; currentIndex < imageCount; ++currentIndex) {
        const size_t pick = Random() % corpus.size();
        currentInput = files[pick];
        std::vector<unsigned char> bytes = corpus[pick];
        Mutate(bytes);
        if (!WriteWholeFile(path, bytes.data(), bytes.size())) {
            std::fprintf(stderr, "fuzz: can't write %s at input %llu\n", Utf8(path).c_str(), currentIndex);
            return 1;
        }
        currentReader = "LoadBitmapFile";
        if (HBITMAP b = LoadBitmapFile(path.c_str())) ++readBmp, DeleteObject(b);
        currentReader = "DecodeBmpBytes";
        if (bytes.size() <= guardedImage.capacity)
            if (HBITMAP b = DecodeBmpBytes(guardedImage.Place(bytes), bytes.size())) DeleteObject(b);
        currentReader = "the system loader";
        if (BmpBlocksPresent(bytes.data(), bytes.size())) {
            ++offeredSystem;
            if (HBITMAP b = static_cast<HBITMAP>(LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0,
                                                            LR_CREATEDIBSECTION | LR_VGACOLOR | LR_LOADFROMFILE)))
                ++readSystem, DeleteObject(b);
        }
        currentReader = "LoadPngFile";
        if (HBITMAP b = LoadPngFile(path.c_str())) ++readPng, DeleteObject(b);
        if (currentIndex % 10000 == 9999)
            std::printf("fuzz: %llu inputs, %.0f s\n", currentIndex + 1, (GetTickCount() - start) / 1000.0), std::fflush(stdout);
    }
    DeleteFileW(path.c_str());
    const double seconds = (GetTickCount() - start) / 1000.0;

    // The icons, with the GDI capacity and the private memory before and after;
    // each icon is read once unchanged first, so that what the system makes
    // once on first use is there before.
    const unsigned long long iconCount = programsOnly ? 0 : count;
    std::vector<std::vector<unsigned char>> iconFiles;
    std::vector<std::string> iconNames;
    if (iconCount) {
        AddOwnIcons(iconFiles, iconNames);
        AddWineIcons(iconFiles, iconNames);
    }
    size_t iconBytes = 0;
    ICONRUN icons, unchanged;
    for (size_t i = 0; i < iconFiles.size(); ++i) {
        const unsigned long long before = unchanged.read + unchanged.animatedRead;
        iconBytes += iconFiles[i].size();
        ReadIcon(iconFiles[i].data(), iconFiles[i].size(), true, unchanged);
        if (unchanged.read + unchanged.animatedRead == before) std::printf("fuzz: sample not read: %s\n", iconNames[i].c_str());
    }
    unchanged.read += unchanged.animatedRead;
    std::printf("fuzz: %zu icons, %zu bytes on average, %llu of them read\n", iconFiles.size(),
                iconFiles.empty() ? 0 : iconBytes / iconFiles.size(), unchanged.read);
    std::fflush(stdout);
    const size_t gdiBefore = GdiCapacity(), memoryBefore = PrivateBytes();
    const DWORD iconStart = GetTickCount();
    FuzzIcons(iconFiles, iconNames, iconCount, icons);
    const double iconSeconds = (GetTickCount() - iconStart) / 1000.0;
    const size_t gdiAfter = GdiCapacity(), memoryAfter = PrivateBytes();

    // The programs, with the GDI capacity and the private memory before and
    // after; each is read once unchanged first, then a first round is read.
    const unsigned long long programCount = programsOnly ? count : iconsOnly ? 0 : count / 10;
    std::vector<PROGRAMSAMPLE> programs;
    if (programCount) programs = ProgramSamples();
    if (programCount && programs.empty()) {
        std::fprintf(stderr, "fuzz: no programs found\n");
        return 1;
    }
    // A first round, not counted, grows the heap to what the reads need.
    size_t programBytes = 0;
    PROGRAMRUN programRun, programsUnchanged, programsFirst;
    for (const PROGRAMSAMPLE& p : programs)
        programBytes += p.bytes.size(), ReadProgram(p.bytes.data(), p.bytes.size(), programsUnchanged);
    FuzzPrograms(programs, std::min(programCount, 1000ull), programsFirst);
    std::printf("fuzz: %zu programs, %zu bytes on average, %llu of them with icons\n", programs.size(),
                programs.empty() ? 0 : programBytes / programs.size(), programsUnchanged.listed);
    std::fflush(stdout);
    const size_t programGdiBefore = GdiCapacity(), programMemoryBefore = PrivateUsage(), heapBefore = HeapBytesInUse();
    const DWORD programStart = GetTickCount();
    FuzzPrograms(programs, programCount, programRun);
    const double programSeconds = (GetTickCount() - programStart) / 1000.0;
    const size_t programGdiAfter = GdiCapacity(), programMemoryAfter = PrivateUsage(), heapAfter = HeapBytesInUse();

    // Nothing may have leaked: a new bitmap and a new file must still be possible.
    HBITMAP fresh = CreateBitmap(16, 16, 1, 32, nullptr);
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    const bool healthy = fresh && file != INVALID_HANDLE_VALUE;
    if (fresh) DeleteObject(fresh);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);

    std::printf("fuzz: %llu inputs from %zu corpus files in %.1f s (%.0f inputs/s)\n", imageCount, files.size(),
                seconds, seconds > 0 ? imageCount / seconds : 0.0);
    std::printf("fuzz: read by LoadBitmapFile %llu, by the system loader %llu of %llu offered, by LoadPngFile %llu\n",
                readBmp, readSystem, offeredSystem, readPng);
    std::printf("fuzz: %llu icons in %.1f s (%.0f icons/s): %llu read with %llu entries (%llu refused), "
                "%llu built again\n",
                iconCount, iconSeconds, iconSeconds > 0 ? iconCount / iconSeconds : 0.0, icons.read, icons.entries,
                icons.refused, icons.built);
    std::printf("fuzz: of them %llu animated cursors, %llu read\n", icons.animated, icons.animatedRead);
    std::printf("fuzz: icons refused (or first refused entry) by cause:");
    for (int e = ICONERR_NOT_AN_ICON; e <= ICONERR_NO_MEMORY; ++e)
        if (icons.errors[e]) std::printf(" %s %llu", IconErrorName(static_cast<ICONERROR>(e)) + 8, icons.errors[e]);
    std::printf("\n");
    const bool noGdiLeak = gdiAfter == gdiBefore;
    std::printf("fuzz: GDI capacity before the icons %zu, after %zu; private memory %.1f MiB before, %.1f MiB after\n",
                gdiBefore, gdiAfter, memoryBefore / 1048576.0, memoryAfter / 1048576.0);
    std::printf("fuzz: %llu programs in %.1f s (%.0f programs/s): %llu listed with %llu groups, %llu refused; "
                "%llu groups read with %llu entries\n",
                programCount, programSeconds, programSeconds > 0 ? programCount / programSeconds : 0.0, programRun.listed,
                programRun.groups, programRun.refused, programRun.read, programRun.entries);
    std::printf("fuzz: groups refused by cause:");
    for (int e = ICONERR_NOT_AN_ICON; e <= ICONERR_NO_MEMORY; ++e)
        if (programRun.errors[e]) std::printf(" %s %llu", IconErrorName(static_cast<ICONERROR>(e)) + 8, programRun.errors[e]);
    std::printf("\n");
    // The heaps' own blocks move by a few bytes between any two counts, and a
    // heap may keep a page it grew by: a leak is a GDI object, or heap blocks
    // grown by as many bytes as there were inputs.
    const bool programsKept =
        programGdiAfter == programGdiBefore && (heapAfter <= heapBefore || heapAfter < heapBefore + programCount);
    std::printf("fuzz: GDI capacity before the programs %zu, after %zu; private memory %zu bytes before, "
                "%zu after; heap blocks in use %zu bytes before, %zu after\n",
                programGdiBefore, programGdiAfter, programMemoryBefore, programMemoryAfter, heapBefore, heapAfter);
    std::printf("fuzz: no access violation; fresh bitmap and file after the run: %s; GDI capacity kept: %s; "
                "programs' GDI capacity and heap blocks kept: %s\n",
                healthy ? "yes" : "NO", noGdiLeak ? "yes" : "NO", programsKept ? "yes" : "NO");
    return healthy && noGdiLeak && programsKept && icons.errors[ICONERR_NO_MEMORY] == 0 &&
                   programRun.errors[ICONERR_NO_MEMORY] == 0
               ? 0
               : 3;
}
