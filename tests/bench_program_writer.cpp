// tests/bench_program_writer.cpp - our program icon writer beside the
// system's resource updater (BeginUpdateResourceW, UpdateResourceW,
// EndUpdateResourceW), each replacing the first icon group of Wine's notepad
// (both machines) and this build's Pictavor.exe, each given a 14-byte
// overlay, with the same icon. Best of 20 runs each; the updater's time
// includes its file's writing, ours the bytes in memory alone.
//
//   bench_program_writer.exe
//
// Prints for each program its size before and after, the time, and what
// each left: icons no group names (beyond those before), whether the
// overlay is still after the image, whether the checksum is right, and
// whether every resource but the group and its icons is as before.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "icon/pe_resource_writer.h"
#include "icon/program_icon_writer.h"
#include "icon/program_icons.h"
#include "support/program_writes.h"
#include "support/test_support.h"

namespace {

// Fourteen bytes with no terminating zero, so sizeof is the exact length that main appends and
// OverlayKept compares.
const unsigned char kOverlay[14] = {'o', 'v', 'e', 'r', 'l', 'a', 'y', ' ', 'b', 'y', 't', 'e', 's', '!'};

// Icons no group names.
size_t Orphans(const std::vector<unsigned char>& program)
{
    PERESOURCES resources;
    PERESOURCETREE tree;
    if (!OpenPeResources({program.data(), program.size()}, resources) || !ReadPeResourceTree(resources, tree)) return 0;
    // Sets, so an icon stored in several languages counts once, and so does a number that several
    // groups list.
    std::set<int> named, icons;
    for (const PERESOURCETYPE& type : tree.types)
        for (const PERESOURCENAMED& n : type.names)
            for (const PERESOURCELANGUAGE& l : n.languages) {
                // Type 3 is RT_ICON and type 14 is RT_GROUP_ICON. Icons with a text name are left
                // out because a group refers to its icons by 16-bit number.
                if (type.type.name.empty() && type.type.id == 3 && n.name.name.empty()) icons.insert(n.name.id);
                if (!type.type.name.empty() || type.type.id != 14) continue;
                const unsigned char* g = l.data.bytes;
                // The entry count sits at offset 4 of the 6-byte group header; a block shorter
                // than that header is taken to have no entries.
                const size_t count = l.data.size >= 6 ? GetU16(g + 4) : 0;
                // Each entry takes 14 bytes with the icon's number in its last two. The bound
                // stops a count larger than the block: with 34 bytes and a count of 3, the entries
                // ending at 20 and 34 are read and the one ending at 48 is not.
                for (size_t i = 0; i < count && 6 + 14 * (i + 1) <= l.data.size; ++i) named.insert(GetU16(g + 6 + 14 * i + 12));
            }
    size_t orphans = 0;
    for (int id : icons) orphans += !named.count(id);
    return orphans;
}

// The time starts far above any real run so that the first std::min replaces it; the bytes are
// those of the latest run, not of the fastest.
struct OUTCOME {
    double ms = 1e9;
    std::vector<unsigned char> bytes;
};

bool OverlayKept(const std::vector<unsigned char>& p)
{
    // The size test comes first so that stepping back from the end stays inside the vector. The
    // overlay has to be the very last bytes: padding added after it counts as lost.
    return p.size() >= sizeof kOverlay && std::equal(kOverlay, kOverlay + sizeof kOverlay, p.end() - sizeof kOverlay);
}

bool CheckSumRight(const std::vector<unsigned char>& p)
{
    PEIMAGE image;
    PROGRAMWRITEERROR reason;
    if (!ReadPeImage({p.data(), p.size()}, image, &reason)) return false;
    // CheckSum lies at the same offset in the 32-bit and 64-bit optional headers, so the 32-bit
    // structure serves both machines.
    const uint64_t at = image.optionalOffset + offsetof(IMAGE_OPTIONAL_HEADER32, CheckSum);
    return GetU32(p.data() + at) == PeCheckSum({p.data(), p.size()}, at);
}

// The system's updater: the group replaced in its language, the old icons
// deleted, the new ones added under numbers past every icon's.
bool SystemWrite(const std::wstring& path, const std::vector<unsigned char>& original, const std::vector<unsigned char>& icon)
{
    std::vector<ICONGROUP> groups;
    if (!ListIconGroups(original.data(), original.size(), groups)) return false;
    PERESOURCES resources;
    PERESOURCETREE tree;
    if (!OpenPeResources({original.data(), original.size()}, resources) || !ReadPeResourceTree(resources, tree)) return false;
    const ICONGROUP& first = groups.front();
    WORD language = 0, next = 1;
    std::vector<WORD> oldIcons;
    for (const PERESOURCETYPE& type : tree.types)
        for (const PERESOURCENAMED& n : type.names) {
            // Looks at every numbered icon of the program, not just the old group's, so no new
            // number can land on another group's icon: if the highest is 7, next becomes 8.
            if (type.type.id == 3 && n.name.name.empty()) next = std::max<WORD>(next, n.name.id + 1);
            // The number decides only when the first group has no text name.
            if (type.type.id != 14 || n.name.name != first.name || (first.name.empty() && n.name.id != first.id)) continue;
            language = n.languages.front().language;
            const BYTESPAN g = n.languages.front().data;
            for (size_t i = 0; i < GetU16(g.bytes + 4) && 6 + 14 * (i + 1) <= g.size; ++i) oldIcons.push_back(GetU16(g.bytes + 6 + 14 * i + 12));
        }
    HANDLE update = BeginUpdateResourceW(path.c_str(), FALSE);
    if (!update) return false;
    const size_t count = GetU16(icon.data() + 4);
    // A group directory is the icon file's 6-byte header followed by 14-byte entries in place of
    // 16-byte ones: 62 bytes for four images. Bytes not set below stay zero.
    std::vector<unsigned char> directory(6 + 14 * count);
    directory[2] = 1;
    // The high byte of the count stays zero, so this holds for up to 255 images.
    directory[4] = static_cast<unsigned char>(count);
    // A null pointer with size 0 tells UpdateResourceW to delete the resource.
    for (WORD id : oldIcons) UpdateResourceW(update, RT_ICON, MAKEINTRESOURCEW(id), language, nullptr, 0);
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* r = icon.data() + 6 + 16 * i;
        // The first 12 bytes of an entry are the same in both layouts; the file's 4-byte offset
        // then gives way to a 2-byte icon number. For i = 1, bytes 22 to 33 of the file go to 20
        // to 31 of the directory, and the number to 32 and 33.
        std::copy(r, r + 12, directory.data() + 6 + 14 * i);
        const WORD id = static_cast<WORD>(next + i);
        directory[6 + 14 * i + 12] = static_cast<unsigned char>(id);
        directory[6 + 14 * i + 13] = static_cast<unsigned char>(id >> 8);
        UpdateResourceW(update, RT_ICON, MAKEINTRESOURCEW(id), language, const_cast<unsigned char*>(icon.data() + GetU32(r + 12)),
                        GetU32(r + 8));
    }
    LPCWSTR name = first.name.empty() ? MAKEINTRESOURCEW(first.id) : first.name.c_str();
    // Type, name and language all match the group found above, so this replaces it instead of
    // adding a second one beside it.
    UpdateResourceW(update, RT_GROUP_ICON, name, language, directory.data(), static_cast<DWORD>(directory.size()));
    // FALSE writes the queued changes to the file; TRUE would discard them.
    return EndUpdateResourceW(update, FALSE);
}

}  // namespace

int main()
{
    const std::vector<unsigned char> icon = MakeWrittenIcon();
    wchar_t windows[MAX_PATH] = L"";
    GetWindowsDirectoryW(windows, MAX_PATH);
    const std::wstring folder(windows);
    const std::wstring temp = TempFilePath(L"bench-program.exe");
    std::printf("icon of %zu bytes (4 entries); best of 20\n", icon.size());
    for (const std::wstring& path : {folder + L"\\system32\\notepad.exe", folder + L"\\syswow64\\notepad.exe",
                                     BinaryPath(L"Pictavor.exe")}) {
        std::vector<unsigned char> original = ReadWholeFile(path);
        if (original.empty()) continue;
        // Added to the copy in memory, so the installed program is untouched and both writers
        // start from the same bytes.
        original.insert(original.end(), kOverlay, kOverlay + sizeof kOverlay);
        OUTCOME ours, system;
        for (int run = 0; run < 20; ++run) {
            PROGRAMWRITEERROR reason;
            auto start = std::chrono::steady_clock::now();
            WriteProgramIcon({original.data(), original.size()}, RESOURCENAME(), {icon.data(), icon.size()}, ours.bytes, &reason);
            ours.ms = std::min(ours.ms, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());

            // The updater edits the file in place, so each run needs a fresh copy, or the second
            // would replace the icon the first had put in. The copy is made before the clock
            // starts.
            WriteWholeFile(temp, original.data(), original.size());
            start = std::chrono::steady_clock::now();
            const bool wrote = SystemWrite(temp, original, icon);
            system.ms = std::min(system.ms, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            // Read back after the time is taken; a failed run leaves no bytes, which is reported
            // as failed below if it was the last.
            system.bytes = wrote ? ReadWholeFile(temp) : std::vector<unsigned char>();
        }
        const size_t orphansBefore = Orphans(original);
        std::printf("%s: %zu bytes\n", Utf8(path).c_str(), original.size());
        // make_pair turns both labels into const char*, giving the two pairs one type as the
        // braced list requires; the pointers avoid copying whole programs.
        for (const auto& [who, outcome] : {std::make_pair("ours", &ours), std::make_pair("system's updater", &system)}) {
            if (outcome->bytes.empty()) {
                std::printf("  %-17s failed\n", who);
                continue;
            }
            const std::string check = CheckWrittenProgram(original, outcome->bytes, icon, RESOURCENAME(), 0);
            std::printf("  %-17s %8.2f ms, %zu bytes; icons left without a group: %zu; overlay %s; checksum %s; "
                        "resources: %s\n",
                        who, outcome->ms, outcome->bytes.size(), Orphans(outcome->bytes) - std::min(Orphans(outcome->bytes), orphansBefore),
                        OverlayKept(outcome->bytes) ? "kept" : "lost", CheckSumRight(outcome->bytes) ? "right" : "stale",
                        check.empty() ? "as they must be" : check.c_str());
        }
    }
    DeleteFileW(temp.c_str());
    return 0;
}
