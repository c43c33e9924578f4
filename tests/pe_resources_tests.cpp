// tests/pe_resources_tests.cpp - our reader of programs' resources beside the
// system's loader, the independent reader here: every resource of every
// program in the system folder, and hand-made programs for languages,
// machines the system will not load and damaged resource trees.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/read_added_file.h"

#include "icon/pe_resources.h"
#include "icon/program_icons.h"
#include "model/message_ids.h"
#include "support/hand_icons.h"
#include "support/icon_samples.h"
#include "support/test_support.h"

namespace {

// The last-error value expected after a refusal: the message number negated and viewed as an
// unsigned DWORD.
constexpr DWORD kBadImage = static_cast<DWORD>(-IDS_ERR_BADIMAGE);
// Mapped for its resources only: no entry point runs and no imports are resolved, so any program
// of the system folder can be opened.
constexpr DWORD kAsData = LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE;

// Lossy, one character for each UTF-16 unit: everything outside ASCII turns into a question mark,
// and a surrogate pair into two.
std::string Narrow(const std::wstring& wide)
{
    std::string s;
    for (wchar_t c : wide) s += c < 128 ? static_cast<char>(c) : '?';
    return s;
}

// The system's loader choosing languages as on a US English system: Wine
// tries the thread's, the user's and the system's locale before English.
class ScopedEnglishLocale {
public:
    // Saves the three locales, then sets all of them to US English. The two ntdll functions are
    // looked up by name at run time; their first argument is TRUE for the user's locale and FALSE
    // for the system's.
    ScopedEnglishLocale()
    {
        HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
        query = reinterpret_cast<QUERY>(reinterpret_cast<void*>(GetProcAddress(ntdll, "NtQueryDefaultLocale")));
        set = reinterpret_cast<SET>(reinterpret_cast<void*>(GetProcAddress(ntdll, "NtSetDefaultLocale")));
        // Saved before the early return, because the destructor puts the thread's locale back
        // whether or not the functions were found.
        thread = GetThreadLocale();
        if (!query || !set) return;
        query(TRUE, &user);
        query(FALSE, &system);
        set(TRUE, kEnglish);
        set(FALSE, kEnglish);
        SetThreadLocale(kEnglish);
    }
    ~ScopedEnglishLocale()
    {
        // The same condition as in the constructor: without both functions nothing was saved, and
        // the zeros that user and system start with must not be set as locales.
        if (query && set) set(TRUE, user), set(FALSE, system);
        SetThreadLocale(thread);
    }
    // A copy would restore the locales a second time, and at the wrong moment.
    ScopedEnglishLocale(const ScopedEnglishLocale&) = delete;
    ScopedEnglishLocale& operator=(const ScopedEnglishLocale&) = delete;
    // Tests assert this first, since expectations about the language order mean nothing when the
    // locale was left as it was.
    bool Applied() const { return query && set; }

private:
    static constexpr LCID kEnglish = MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT);
    typedef LONG(WINAPI* QUERY)(BOOLEAN, LCID*);
    typedef LONG(WINAPI* SET)(BOOLEAN, LCID);
    QUERY query = nullptr;
    SET set = nullptr;
    LCID user = 0, system = 0, thread = 0;
};

// Owns one mapped module; module is null when the system refuses the file, which callers check.
// While it is mapped the file cannot be deleted, so tests close this in an inner scope before
// DeleteFileW.
struct ScopedLibrary {
    HMODULE module;
    explicit ScopedLibrary(const std::wstring& path) : module(LoadLibraryExW(path.c_str(), nullptr, kAsData)) {}
    ~ScopedLibrary()
    {
        if (module) FreeLibrary(module);
    }
    ScopedLibrary(const ScopedLibrary&) = delete;
    ScopedLibrary& operator=(const ScopedLibrary&) = delete;
};

// A resource's bytes as the system's loader gives them.
bool SystemResource(HMODULE module, LPCWSTR type, LPCWSTR name, std::vector<unsigned char>* bytes)
{
    // FindResourceW takes the name before the type, the other way round from this helper. It also
    // picks the language, which is the choice our reader is measured against.
    HRSRC found = FindResourceW(module, name, type);
    if (!found) return false;
    // The pointer leads into the mapped module and dies with it, hence the copy into the vector.
    // There is nothing to free: LockResource only turns the handle into an address.
    const auto* data = static_cast<const unsigned char*>(LockResource(LoadResource(module, found)));
    if (!data) return false;
    bytes->assign(data, data + SizeofResource(module, found));
    return true;
}

// Resource names arrive as pointers that may really be numbers: a value below 0x10000 is an id,
// anything else points to text. The text is copied, since an enumeration keeps it only during the
// callback; an empty name means that the id counts.
RESOURCENAME NameOf(LPCWSTR name)
{
    RESOURCENAME n;
    if (IS_INTRESOURCE(name))
        n.id = static_cast<uint16_t>(reinterpret_cast<ULONG_PTR>(name));
    else
        n.name = name;
    return n;
}

std::string NameText(const RESOURCENAME& n) { return n.name.empty() ? std::to_string(n.id) : Narrow(n.name); }

std::vector<unsigned char> Bytes(BYTESPAN span) { return std::vector<unsigned char>(span.bytes, span.bytes + span.size); }

// Numbered types: a named type's text lives only as long as the call.
BOOL CALLBACK AddType(HMODULE, LPWSTR type, LONG_PTR list)
{
    if (IS_INTRESOURCE(type)) reinterpret_cast<std::vector<LPWSTR>*>(list)->push_back(type);
    // TRUE asks for the next type; FALSE would end the enumeration early and shorten the
    // comparison unnoticed.
    return TRUE;
}

BOOL CALLBACK AddName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR list)
{
    // Unlike the types, named entries are kept here, because NameOf takes over their text before
    // the callback returns.
    reinterpret_cast<std::vector<RESOURCENAME>*>(list)->push_back(NameOf(name));
    return TRUE;
}

// The sizes of a group as its directory gives them, or none when it is not sound.
std::vector<ICONGROUPSIZE> GroupSizes(const std::vector<unsigned char>& d)
{
    std::vector<ICONGROUPSIZE> sizes;
    // A group starts with a reserved word of 0, the type 1 and the count, each 16 bits with the
    // low byte first. The size test comes first, so a shorter directory is never indexed.
    if (d.size() < 6 || d[0] | d[1] || d[2] != 1 || d[3]) return sizes;
    const size_t count = d[4] | d[5] << 8;
    // Each record takes 14 bytes, so a count of 2 needs 6 + 28 = 34. A count of 0 passes but
    // yields no sizes, which callers treat just like an unsound directory.
    if (6 + 14 * count > d.size()) return sizes;
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* r = &d[6 + 14 * i];
        // Width and height are single bytes in which 0 stands for 256; the bits per pixel are the
        // 16-bit value at offset 6 of the record.
        sizes.push_back({r[0] ? r[0] : 256, r[1] ? r[1] : 256, r[6] | r[7] << 8});
    }
    return sizes;
}

// Every program and library of the system folder (syswow64 for a 32-bit
// process): each resource of each numbered type, in the order the system
// enumerates them, with the bytes of the language it picks; the icon groups
// as ListIconGroups gives them.
TEST(PeResources, EveryResourceOfTheSystemsProgramsIsTheLoadersByteForByte)
{
    // Held until the test ends, so the system's choice of language follows the one fixed order
    // throughout.
    ScopedEnglishLocale english;
    ASSERT_TRUE(english.Applied());
    wchar_t folder[MAX_PATH] = L"";
    GetSystemDirectoryW(folder, MAX_PATH);
    size_t programs = 0, resources = 0, withGroups = 0, groupCount = 0;
    for (const std::wstring& path : ListFiles(folder, L"*.*")) {
        const std::vector<unsigned char> file = ReadWholeFile(path);
        // Only files with the DOS signature are tried; the length is tested first because an empty
        // or one-byte file has no second byte to read.
        if (file.size() < 2 || file[0] != 'M' || file[1] != 'Z') continue;
        ScopedLibrary library(path);
        if (!library.module) continue;  // not a program the system maps (a 16-bit one)
        ++programs;
        const std::string program = Narrow(path.substr(path.rfind(L'\\') + 1));
        PERESOURCES ours;
        std::vector<LPWSTR> types;
        EnumResourceTypesW(library.module, AddType, reinterpret_cast<LONG_PTR>(&types));
        // Our reader may refuse a program only when the system found no numbered types in it; in
        // that case the loop below has nothing to compare.
        ASSERT_TRUE(OpenPeResources({file.data(), file.size()}, ours) || types.empty()) << program;
        for (LPWSTR type : types) {
            const uint16_t number = static_cast<uint16_t>(reinterpret_cast<ULONG_PTR>(type));
            std::vector<RESOURCENAME> names;
            EnumResourceNamesW(library.module, type, AddName, reinterpret_cast<LONG_PTR>(&names));
            std::vector<PERESOURCE> listed;
            ListPeResources(ours, number, listed);
            // Must stop the test when it fails: the loop below uses one index for both lists.
            ASSERT_EQ(listed.size(), names.size()) << program << " type " << number;
            for (size_t i = 0; i < names.size(); ++i) {
                const std::string what = program + " type " + std::to_string(number) + " " + NameText(names[i]);
                EXPECT_EQ(NameText(listed[i].name), NameText(names[i])) << what;
                std::vector<unsigned char> expected;
                // For a named resource this points into names[i], so the vector must stay
                // unchanged while the pointer is in use.
                const LPCWSTR name =
                    names[i].name.empty() ? MAKEINTRESOURCEW(names[i].id) : names[i].name.c_str();
                ASSERT_TRUE(SystemResource(library.module, type, name, &expected)) << what;
                // The same resource is reached in two ways, by lookup and through the list. Both
                // must give the loader's bytes, so the lookup and the listing agree on the
                // language as well.
                BYTESPAN found = {nullptr, 0};
                ASSERT_TRUE(FindPeResource(ours, number, names[i], &found)) << what;
                EXPECT_EQ(Bytes(found), expected) << what;
                EXPECT_EQ(Bytes(listed[i].data), expected) << what;
                ++resources;
            }
        }

        // The icon groups with a sound directory, in the system's order, with their sizes.
        std::vector<RESOURCENAME> names;
        // Type 14 is RT_GROUP_ICON. The groups are enumerated again here because the expected list
        // is built from the system's answers alone.
        EnumResourceNamesW(library.module, MAKEINTRESOURCEW(14), AddName, reinterpret_cast<LONG_PTR>(&names));
        std::vector<ICONGROUP> expected;
        for (const RESOURCENAME& n : names) {
            std::vector<unsigned char> directory;
            // The result needs no check: a failed read leaves the directory empty, GroupSizes then
            // gives no sizes and the group is left out.
            SystemResource(library.module, MAKEINTRESOURCEW(14), n.name.empty() ? MAKEINTRESOURCEW(n.id) : n.name.c_str(),
                           &directory);
            ICONGROUP group;
            group.name = n.name;
            group.id = n.id;
            group.sizes = GroupSizes(directory);
            // Groups without a sound directory are dropped, since ListIconGroups is expected to
            // leave them out rather than list them without sizes.
            if (!group.sizes.empty()) expected.push_back(group);
        }
        std::vector<ICONGROUP> groups;
        // The return value says whether at least one group was found, so a program without icons
        // gives false and an empty list.
        EXPECT_EQ(ListIconGroups(file.data(), file.size(), groups), !expected.empty()) << program;
        ASSERT_EQ(groups.size(), expected.size()) << program;
        for (size_t i = 0; i < groups.size(); ++i) {
            EXPECT_EQ(groups[i].name, expected[i].name) << program;
            EXPECT_EQ(groups[i].id, expected[i].id) << program;
            ASSERT_EQ(groups[i].sizes.size(), expected[i].sizes.size()) << program;
            for (size_t s = 0; s < groups[i].sizes.size(); ++s)
                EXPECT_TRUE(std::memcmp(&groups[i].sizes[s], &expected[i].sizes[s], sizeof(ICONGROUPSIZE)) == 0)
                    << program;
        }
        withGroups += !groups.empty();
        groupCount += groups.size();
    }
    std::printf("compared %zu resources of %zu programs; %zu groups in %zu of them\n", resources, programs, groupCount,
                withGroups);
    // The lower bounds keep the test from passing on nothing, for instance when the folder could
    // not be listed or hardly any program was mapped.
    EXPECT_GE(programs, 100u);
    EXPECT_GE(withGroups, 8u);
}

// ---- hand-made programs ----

struct HANDRESOURCE {
    // The type is always a number here; only the resource's own name can be text, and id counts
    // when that name is empty.
    uint16_t type;
    std::wstring name;  // empty for a number
    uint16_t id;
    uint16_t language;
    std::vector<unsigned char> data;
};

// A DLL holding the resources in one section, laid out as linkers lay them
// out: the directories (root, types, languages of each name), the names, the
// data entries, then the data.
struct HANDPROGRAM {
    // MakeProgram fills in the bytes along with the offsets, so a test can damage one chosen field
    // without parsing the file again. Offsets marked as from the root need root added before they
    // index file.
    std::vector<unsigned char> file;
    size_t root = 0;                    // the tree's file offset
    size_t resourceDirectory = 0;       // the file offset of the optional header's resource entry
    std::vector<uint32_t> tables;       // from the root: the root, each type's, each name's
    std::vector<uint32_t> dataEntries;  // from the root, one for each resource in the tree's order
    size_t end = 0;                     // past the last data byte
};

// The section lies at 0x1000 in memory but at 0x200 in the file. A reader that took one for the
// other would miss the tree: address 0x1010 is file offset 0x210.
constexpr uint32_t kSectionRva = 0x1000, kHeadersSize = 0x200;

// Rounds up to a multiple: 0x201 with 0x200 gives 0x400, while 0x200 and 0 stay as they are.
uint32_t AlignUp(uint32_t value, uint32_t alignment) { return (value + alignment - 1) / alignment * alignment; }

// Writes the value's bytes at an offset, growing the file with zeros as needed. The type of the
// argument decides how many bytes are written, which is why callers cast to 16 or 32 bits; memcpy
// lets the offset be unaligned.
template <typename T>
void Place(std::vector<unsigned char>& b, size_t at, const T& value)
{
    if (b.size() < at + sizeof value) b.resize(at + sizeof value);
    std::memcpy(&b[at], &value, sizeof value);
}

// The 32-bit and 64-bit headers share these field names but differ in layout and size, so one
// template serves both. It also writes the single section header, which must follow directly after
// the optional header.
template <typename HEADER>
void PlaceOptionalHeader(HANDPROGRAM& p, WORD magic, uint32_t sectionSize, uint32_t rawSize)
{
    HEADER o = {};
    o.Magic = magic;
    o.SectionAlignment = 0x1000;
    o.FileAlignment = 0x200;
    o.ImageBase = 0x10000000;
    o.MajorOperatingSystemVersion = o.MajorSubsystemVersion = 4;
    // The headers take the first page, then comes the section rounded up to whole pages: a section
    // of 0x1234 bytes gives 0x1000 + 0x2000 = 0x3000.
    o.SizeOfImage = kSectionRva + AlignUp(sectionSize, 0x1000);
    o.SizeOfHeaders = kHeadersSize;
    o.Subsystem = IMAGE_SUBSYSTEM_WINDOWS_GUI;
    o.SizeOfStackReserve = o.SizeOfHeapReserve = 0x100000;
    o.SizeOfStackCommit = o.SizeOfHeapCommit = 0x1000;
    o.NumberOfRvaAndSizes = IMAGE_NUMBEROF_DIRECTORY_ENTRIES;
    // The resource entry spans the whole section, so the root directory is the section's first
    // byte.
    o.DataDirectory[IMAGE_DIRECTORY_ENTRY_RESOURCE] = {kSectionRva, sectionSize};
    const size_t at = sizeof(IMAGE_DOS_HEADER) + sizeof(DWORD) + sizeof(IMAGE_FILE_HEADER);
    Place(p.file, at, o);
    // Kept for the damage tests, which move the tree's address or end the optional header just
    // before this entry.
    p.resourceDirectory = at + offsetof(HEADER, DataDirectory) + IMAGE_DIRECTORY_ENTRY_RESOURCE * sizeof(IMAGE_DATA_DIRECTORY);
    IMAGE_SECTION_HEADER s = {};
    std::memcpy(s.Name, ".rsrc", 5);
    // The size in memory is exact, while the raw size is padded to the file alignment; the padding
    // is not part of any resource.
    s.Misc.VirtualSize = sectionSize;
    s.VirtualAddress = kSectionRva;
    s.SizeOfRawData = rawSize;
    s.PointerToRawData = kHeadersSize;
    s.Characteristics = IMAGE_SCN_CNT_INITIALIZED_DATA | IMAGE_SCN_MEM_READ;
    Place(p.file, at + sizeof o, s);
}

// The order in which a resource tree must list its entries: by type, named before numbered, then
// by name or number, then by language. MakeProgram also relies on it to find items of the same
// type and name side by side.
bool Before(const HANDRESOURCE& a, const HANDRESOURCE& b)
{
    if (a.type != b.type) return a.type < b.type;
    if (a.name.empty() != b.name.empty()) return !a.name.empty();  // named first
    if (a.name != b.name) return a.name < b.name;
    if (a.id != b.id) return a.id < b.id;
    return a.language < b.language;
}

// Works in two passes: first every table, name, data entry and data block gets its offset, then
// headers and tree are written using them. A table points forward to things not yet written, so
// the offsets must all be known first. A machine of 0 means the usual one for the width.
HANDPROGRAM MakeProgram(std::vector<HANDRESOURCE> items, bool wide, WORD machine = 0)
{
    // Languages are sorted too, so the first in the tree is the lowest number, whatever order the
    // caller gave.
    std::sort(items.begin(), items.end(), Before);
    // The tree: types, each with its names, each with its languages.
    struct NAMENODE { size_t first, count; };
    // A name node is a run in the sorted items: first is the index of its first language and count
    // the number of languages.
    struct TYPENODE { uint16_t type; std::vector<NAMENODE> names; };
    std::vector<TYPENODE> types;
    for (size_t i = 0; i < items.size(); ++i) {
        if (types.empty() || types.back().type != items[i].type) types.push_back({items[i].type, {}});
        std::vector<NAMENODE>& names = types.back().names;
        // Compared with the first item of the current run. A new run starts with count 0 and is
        // counted up just below, in the same way as one that continues.
        if (names.empty() || items[names.back().first].name != items[i].name || items[names.back().first].id != items[i].id)
            names.push_back({i, 0});
        ++names.back().count;
    }
    HANDPROGRAM p;
    const uint32_t dir = sizeof(IMAGE_RESOURCE_DIRECTORY), entry = sizeof(IMAGE_RESOURCE_DIRECTORY_ENTRY);
    // From here on at is the next free offset from the root. A directory takes 16 bytes and each
    // entry 8, so a root with two types ends at 32.
    uint32_t at = dir + entry * static_cast<uint32_t>(types.size());
    p.tables.push_back(0);
    // All type tables come before all name tables. That fixes the numbering in p.tables: 0 is the
    // root, 1 + t is type t, and the names follow.
    for (const TYPENODE& t : types) p.tables.push_back(at), at += dir + entry * static_cast<uint32_t>(t.names.size());
    for (const TYPENODE& t : types)
        for (const NAMENODE& n : t.names) p.tables.push_back(at), at += dir + entry * static_cast<uint32_t>(n.count);
    // A stored name is a 16-bit count and then its UTF-16 units, without a terminator: "MAIN"
    // takes 2 + 8 = 10 bytes.
    std::vector<uint32_t> strings;
    for (const HANDRESOURCE& r : items)
        if (!r.name.empty()) strings.push_back(at), at += 2 + 2 * static_cast<uint32_t>(r.name.size());
    // Names can end on any even offset, while the data entries hold 32-bit fields and start on a
    // multiple of 4.
    at = AlignUp(at, 4);
    for (size_t i = 0; i < items.size(); ++i) p.dataEntries.push_back(at), at += sizeof(IMAGE_RESOURCE_DATA_ENTRY);
    std::vector<uint32_t> data;
    for (const HANDRESOURCE& r : items) at = AlignUp(at, 8), data.push_back(at), at += static_cast<uint32_t>(r.data.size());
    // The exact size goes into the headers and into p.end; the rounded one sets the length of the
    // file.
    const uint32_t sectionSize = at, rawSize = AlignUp(at, 0x200);

    // Headers.
    IMAGE_DOS_HEADER dos = {};
    dos.e_magic = IMAGE_DOS_SIGNATURE;
    // There is no DOS stub: the PE signature follows directly after the 64 bytes of the DOS
    // header.
    dos.e_lfanew = sizeof dos;
    Place(p.file, 0, dos);
    Place(p.file, sizeof dos, DWORD{IMAGE_NT_SIGNATURE});
    IMAGE_FILE_HEADER header = {};
    // A machine given by the caller changes this field alone; the layout of the optional header
    // still follows wide.
    header.Machine = machine ? machine : wide ? IMAGE_FILE_MACHINE_AMD64 : IMAGE_FILE_MACHINE_I386;
    header.NumberOfSections = 1;
    header.SizeOfOptionalHeader = wide ? sizeof(IMAGE_OPTIONAL_HEADER64) : sizeof(IMAGE_OPTIONAL_HEADER32);
    header.Characteristics = IMAGE_FILE_EXECUTABLE_IMAGE | IMAGE_FILE_DLL |
                             (wide ? IMAGE_FILE_LARGE_ADDRESS_AWARE : IMAGE_FILE_32BIT_MACHINE);
    Place(p.file, sizeof dos + sizeof(DWORD), header);
    if (wide)
        PlaceOptionalHeader<IMAGE_OPTIONAL_HEADER64>(p, IMAGE_NT_OPTIONAL_HDR64_MAGIC, sectionSize, rawSize);
    else
        PlaceOptionalHeader<IMAGE_OPTIONAL_HEADER32>(p, IMAGE_NT_OPTIONAL_HDR32_MAGIC, sectionSize, rawSize);
    p.root = kHeadersSize;
    // Brings the file to its full length, headers padded to 0x200, before the tree is written. The
    // data copied at the end goes straight through memcpy and relies on this room.
    p.file.resize(kHeadersSize + rawSize);

    // The tree.
    auto directory = [&](uint32_t offset, uint16_t named, uint16_t ids) {
        IMAGE_RESOURCE_DIRECTORY d = {};
        d.NumberOfNamedEntries = named;
        d.NumberOfIdEntries = ids;
        Place(p.file, p.root + offset, d);
    };
    // An entry is two 32-bit values. The high bit of the first marks a name's offset instead of a
    // number; the high bit of the second marks another directory instead of a data entry.
    auto link = [&](uint32_t table, size_t index, uint32_t name, uint32_t target) {
        Place(p.file, p.root + table + dir + entry * index, name);
        Place(p.file, p.root + table + dir + entry * index + sizeof name, target);
    };
    directory(0, 0, static_cast<uint16_t>(types.size()));
    // nameTable runs on across all types, because p.tables holds the name tables of every type in
    // one sequence.
    size_t nameTable = 1 + types.size(), string = 0;
    for (size_t t = 0; t < types.size(); ++t) {
        link(0, t, types[t].type, IMAGE_RESOURCE_DATA_IS_DIRECTORY | p.tables[1 + t]);
        uint16_t named = 0;
        for (const NAMENODE& n : types[t].names) named += !items[n.first].name.empty();
        // Named and numbered entries are counted apart, though they share one array; the sort has
        // already put the named ones in front, as these counts imply.
        directory(p.tables[1 + t], named, static_cast<uint16_t>(types[t].names.size() - named));
        for (size_t n = 0; n < types[t].names.size(); ++n, ++nameTable) {
            const NAMENODE& node = types[t].names[n];
            const HANDRESOURCE& first = items[node.first];
            uint32_t name = first.id;
            if (!first.name.empty()) {
                name = IMAGE_RESOURCE_NAME_IS_STRING | strings[string];
                Place(p.file, p.root + strings[string], static_cast<uint16_t>(first.name.size()));
                for (size_t c = 0; c < first.name.size(); ++c)
                    Place(p.file, p.root + strings[string] + 2 + 2 * c, static_cast<uint16_t>(first.name[c]));
                ++string;
            }
            link(p.tables[1 + t], n, name, IMAGE_RESOURCE_DATA_IS_DIRECTORY | p.tables[nameTable]);
            directory(p.tables[nameTable], 0, static_cast<uint16_t>(node.count));
            // The third level ends the tree: the targets carry no directory bit and lead to data
            // entries. Items and data entries share one index, so language l of this name is
            // node.first + l in both.
            for (size_t l = 0; l < node.count; ++l) link(p.tables[nameTable], l, items[node.first + l].language, p.dataEntries[node.first + l]);
        }
    }
    for (size_t i = 0; i < items.size(); ++i) {
        IMAGE_RESOURCE_DATA_ENTRY e = {};
        // Unlike the offsets inside the tree, this one is an address in the mapped image, so the
        // section's start is added.
        e.OffsetToData = kSectionRva + data[i];
        e.Size = static_cast<DWORD>(items[i].data.size());
        Place(p.file, p.root + p.dataEntries[i], e);
        // An empty resource has nothing to copy, and its offset may be the very end of the file,
        // where there is no element to take the address of.
        if (!items[i].data.empty()) std::memcpy(&p.file[p.root + data[i]], items[i].data.data(), items[i].data.size());
    }
    // Leaves out the padding after the section, so it is the shortest length at which every
    // resource is still complete.
    p.end = p.root + sectionSize;
    return p;
}

// A group (number 1, or the name given) of one 16 x 16 entry, icon number 1.
HANDPROGRAM MakeIconProgram(bool wide, const std::wstring& groupName = L"", WORD machine = 0)
{
    // Reserved 0, type 1, one entry; then 16 x 16 with 16 colours, one plane and 4 bits. The
    // icon's size and number are added below, which makes 6 + 14 = 20 bytes.
    std::vector<unsigned char> group = {0, 0, 1, 0, 1, 0, 16, 16, 16, 0, 1, 0, 4, 0};
    const std::vector<unsigned char> icon = MakeBitmapEntry({16, 16, 4});
    const uint32_t size = static_cast<uint32_t>(icon.size());
    // The size goes in low byte first, and it must match the icon's data, since the directory
    // repeats what the data entry says.
    for (int i = 0; i < 4; ++i) group.push_back(static_cast<unsigned char>(size >> (8 * i)));
    group.push_back(1), group.push_back(0);
    return MakeProgram({{3, L"", 1, 0, icon}, {14, groupName, 1, 0, group}}, wide, machine);
}

// The file is the caller's to delete, after any library mapped from it has been released.
std::wstring WriteProgram(const HANDPROGRAM& p, const wchar_t* name)
{
    const std::wstring path = TempFilePath(name);
    WriteWholeFile(path, p.file.data(), p.file.size());
    return path;
}

// The hand-made programs are real ones: the system's loader maps the
// process's own kind and gives the same groups and bytes.
TEST(PeResources, HandMadeProgramsAreReadAsTheSystemReadsThem)
{
    for (const bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "PE32+" : "PE32");
        const HANDPROGRAM p = MakeIconProgram(wide, L"MAIN");
        std::vector<ICONGROUP> groups;
        ASSERT_TRUE(ListIconGroups(p.file.data(), p.file.size(), groups));
        ASSERT_EQ(groups.size(), 1u);
        EXPECT_EQ(groups[0].name, L"MAIN");
        ICONENTRIES icon;
        ASSERT_TRUE(ReadIconGroup(p.file.data(), p.file.size(), groups[0], icon));
        ASSERT_EQ(icon.entries.size(), 1u);
        // Our reader has handled both widths by now; only the width of this process goes on to the
        // comparison with the loader.
        if (wide != (sizeof(void*) == 8)) continue;
        const std::wstring path = WriteProgram(p, L"hand.dll");
        {
            // Lives in its own block so that the mapping is gone before the file is deleted.
            ScopedLibrary library(path);
            ASSERT_NE(library.module, nullptr);
            std::vector<unsigned char> expected;
            ASSERT_TRUE(SystemResource(library.module, MAKEINTRESOURCEW(3), MAKEINTRESOURCEW(1), &expected));
            EXPECT_EQ(std::vector<unsigned char>(icon.entries[0].bytes.data,
                                                 icon.entries[0].bytes.data + icon.entries[0].bytes.size),
                      expected);
        }
        DeleteFileW(path.c_str());
    }
}

// Of several languages, the one the system's FindResource takes: on an
// English system, and on the user's own (Chinese under the test command).
TEST(PeResources, OfSeveralLanguagesTheSystemsChoiceIsTaken)
{
    // The loader must map these programs too, so they are built for the width of the running
    // process.
    const bool wide = sizeof(void*) == 8;
    struct CASE {
        std::vector<uint16_t> languages;
        uint16_t english;  // taken on an English system
    };
    const CASE cases[] = {
        {{0x0407, 0x0409, 0x0000}, 0x0000},  // neutral first
        {{0x0407, 0x0409, 0x0809}, 0x0409},  // then US English
        {{0x0407, 0x0009, 0x040C}, 0x0009},  // then English without a country
        {{0x0809, 0x040C, 0x0407}, 0x0407},  // else the first in the tree
        {{0x0804}, 0x0804},
        {{0x0407, 0x0409, 0x0804}, 0x0409},  // the user's own language before English
    };
    for (const bool english : {true, false}) {
        // Exists for one pass of the loop. Its destructor puts the old locales back before the
        // second pass, which therefore runs under the user's own.
        std::unique_ptr<ScopedEnglishLocale> locale(english ? new ScopedEnglishLocale : nullptr);
        if (locale) {
            ASSERT_TRUE(locale->Applied());
        }
        for (const CASE& c : cases) {
            SCOPED_TRACE(english ? "English" : "the user's locale");
            std::vector<HANDRESOURCE> items;
            // Each resource holds its own language number, low byte first, so 0x0409 is stored as
            // 09 04 and the bytes found tell which language was taken.
            for (uint16_t language : c.languages)
                items.push_back({10, L"", 7, language, {static_cast<unsigned char>(language), static_cast<unsigned char>(language >> 8)}});
            const HANDPROGRAM p = MakeProgram(items, wide);
            PERESOURCES ours;
            ASSERT_TRUE(OpenPeResources({p.file.data(), p.file.size()}, ours));
            RESOURCENAME seven;
            seven.id = 7;
            BYTESPAN found = {nullptr, 0};
            ASSERT_TRUE(FindPeResource(ours, 10, seven, &found));
            // A fixed answer exists only for the English pass. In the other it depends on who runs
            // the test, so the system's loader alone decides below.
            if (english) {
                const std::vector<unsigned char> taken = {static_cast<unsigned char>(c.english),
                                                          static_cast<unsigned char>(c.english >> 8)};
                EXPECT_EQ(Bytes(found), taken) << std::hex << c.english;
            }
            const std::wstring path = WriteProgram(p, L"languages.dll");
            {
                ScopedLibrary library(path);
                ASSERT_NE(library.module, nullptr);
                std::vector<unsigned char> expected;
                ASSERT_TRUE(SystemResource(library.module, MAKEINTRESOURCEW(10), MAKEINTRESOURCEW(7), &expected));
                EXPECT_EQ(Bytes(found), expected) << std::hex << c.english;
            }
            DeleteFileW(path.c_str());
        }
    }
}

std::wstring WindowsFolder(const wchar_t* name)
{
    wchar_t windows[MAX_PATH] = L"";
    GetWindowsDirectoryW(windows, MAX_PATH);
    return std::wstring(windows) + L"\\" + name;
}

// The same program as PE32 (x86) and PE32+ (x64), each beside the system's
// loader, and the x64 one marked as ARM64, which the system will not map:
// the same icons as the x64 one, byte for byte.
TEST(PeResources, AnyMachinesProgramGivesItsIcons)
{
    const std::wstring x86 = WindowsFolder(L"syswow64\\winemine.exe");
    // A 32-bit process asking for system32 is sent to the 32-bit folder; sysnative is the name
    // under which it reaches the real one.
    const std::wstring x64 = WindowsFolder(sizeof(void*) == 8 ? L"system32\\winemine.exe" : L"sysnative\\winemine.exe");
    std::vector<unsigned char> arm64 = ReadWholeFile(x64);
    ASSERT_GT(arm64.size(), 0x40u);
    // The offset of the PE signature, stored at 0x3C with the low byte first. The top byte is made
    // unsigned before the shift, since shifting it into the sign bit of an int would overflow.
    const uint32_t pe = arm64[0x3C] | arm64[0x3D] << 8 | arm64[0x3E] << 16 | static_cast<uint32_t>(arm64[0x3F]) << 24;
    // The machine follows the 4-byte signature. Checking it first proves that the 64-bit file was
    // really opened and that the next line overwrites the right field.
    ASSERT_EQ(arm64[pe + 4] | arm64[pe + 5] << 8, IMAGE_FILE_MACHINE_AMD64);
    Put16(arm64, pe + 4, IMAGE_FILE_MACHINE_ARM64);
    const std::wstring arm64Path = TempFilePath(L"arm64 winemine.exe");
    ASSERT_TRUE(WriteWholeFile(arm64Path, arm64.data(), arm64.size()));

    std::vector<std::vector<unsigned char>> x64Entries;
    // The order matters: the x64 entries are kept on the second round and serve as the expected
    // result on the third.
    for (const std::wstring& path : {x86, x64, arm64Path}) {
        SCOPED_TRACE(Narrow(path));
        ADDEDFILE added;
        FAILURE failure;
        ASSERT_EQ(ReadAddedFile(path.c_str(), added, &failure), OUTCOME_DONE);
        std::vector<std::vector<unsigned char>> entries;
        for (const ICONENTRY& e : added.icon.entries) entries.emplace_back(e.bytes.data, e.bytes.data + e.bytes.size);
        // Keeps the comparison from passing on an empty or nearly empty result.
        EXPECT_GE(entries.size(), 2u);
        if (path == x64) x64Entries = entries;
        if (path == arm64Path) {
            EXPECT_EQ(entries, x64Entries);
            continue;
        }
        // The system's loader, where it maps the program in this process.
        ScopedLibrary library(path);
        if (!library.module) continue;
        std::vector<unsigned char> directory;
        ASSERT_TRUE(SystemResource(library.module, MAKEINTRESOURCEW(14), MAKEINTRESOURCEW(1), &directory));
        // Must hold before the loop, which uses the index of our entries to address records in the
        // system's directory.
        ASSERT_EQ(GroupSizes(directory).size(), entries.size());
        for (size_t i = 0; i < entries.size(); ++i) {
            std::vector<unsigned char> expected;
            const unsigned char* r = &directory[6 + 14 * i];
            // The last two bytes of a record are the number of the icon resource (type 3) that
            // holds the image.
            ASSERT_TRUE(SystemResource(library.module, MAKEINTRESOURCEW(3), MAKEINTRESOURCEW(r[12] | r[13] << 8), &expected));
            EXPECT_EQ(entries[i], expected) << i;
        }
    }
    DeleteFileW(arm64Path.c_str());
}

// Damaged headers and resource trees: refused, with nothing read outside the
// bytes (they end where an inaccessible page begins).
TEST(PeResources, DamagedTreesAreRefusedWithoutReadingOutsideTheBytes)
{
    struct CASE {
        // Each case makes one change to a sound program. listed and read are the results expected
        // of ListIconGroups and ReadIconGroup; they differ when the directory is whole but the
        // icon behind it is not.
        const char* what;
        bool named;
        std::function<void(HANDPROGRAM&)> damage;
        bool listed, read;
    };
    // Tables: 0 the root, 1 the icons' type, 2 the groups', 3 the icon's languages, 4 the group's.
    auto put32 = [](HANDPROGRAM& p, size_t at, uint32_t v) { Put32(p.file, p.root + at, v); };
    auto put16 = [](HANDPROGRAM& p, size_t at, uint32_t v) { Put16(p.file, p.root + at, v); };
    const uint32_t dirBit = IMAGE_RESOURCE_DATA_IS_DIRECTORY, entry = sizeof(IMAGE_RESOURCE_DIRECTORY_ENTRY);
    // Offsets within a table: its first entry, and that entry's target 4 bytes further on. Adding
    // entry gives the next one, so in the root target + entry belongs to the groups, the second
    // type.
    const size_t firstEntry = sizeof(IMAGE_RESOURCE_DIRECTORY), target = firstEntry + sizeof(DWORD);
    // The file offset of the file header: 64 bytes of DOS header and the 4 of the signature make
    // 68.
    const size_t header = sizeof(IMAGE_DOS_HEADER) + sizeof(DWORD);
    // Data entry 0 is the icon's and 1 the group's, in the order of their types. Cases that lead
    // back up the tree would send a reader that follows directories without a depth limit round in
    // circles.
    const CASE cases[] = {
        {"the groups' type leads to the root", false, [&](HANDPROGRAM& p) { put32(p, target + entry, dirBit); }, false, false},
        {"a group leads to its type's directory", false,
         [&](HANDPROGRAM& p) { put32(p, p.tables[2] + target, dirBit | p.tables[2]); }, false, false},
        {"a language leads to a fourth level", false,
         [&](HANDPROGRAM& p) { put32(p, p.tables[4] + target, dirBit | p.tables[3]); }, false, false},
        {"the root's count runs past the end", false,
         [&](HANDPROGRAM& p) { put16(p, offsetof(IMAGE_RESOURCE_DIRECTORY, NumberOfIdEntries), 0xFFFF); }, false, false},
        {"a named count runs past the end", false,
         [&](HANDPROGRAM& p) { put16(p, p.tables[2] + offsetof(IMAGE_RESOURCE_DIRECTORY, NumberOfNamedEntries), 0x4000); },
         false, false},
        {"the group's bytes lie outside every section", false,
         [&](HANDPROGRAM& p) { put32(p, p.dataEntries[1], 0x00F00000); }, false, false},
        {"the group's size runs past its section", false,
         [&](HANDPROGRAM& p) { put32(p, p.dataEntries[1] + sizeof(DWORD), 0x10000000); }, false, false},
        {"the group's bytes lie over the directories", false,
         [&](HANDPROGRAM& p) { put32(p, p.dataEntries[1], kSectionRva + p.tables[2]); }, false, false},
        {"the group's data entry lies past the section", false,
         [&](HANDPROGRAM& p) { put32(p, p.tables[4] + target, 0x7FFFFFF0); }, false, false},
        {"the icon's bytes lie outside every section", false,
         [&](HANDPROGRAM& p) { put32(p, p.dataEntries[0], 0xFFFFFFF0); }, true, false},
        {"the group's name runs past the end", true,
         [&](HANDPROGRAM& p) { put32(p, p.tables[2] + firstEntry, IMAGE_RESOURCE_NAME_IS_STRING | 0x7FFFFFFE); }, false,
         false},
        {"the resource tree lies outside every section", false,
         [&](HANDPROGRAM& p) { Put32(p.file, p.resourceDirectory, 0x50000); }, false, false},
        {"no resource directory in the optional header", false,
         [&](HANDPROGRAM& p) {
             // Ends the optional header exactly where its resource entry would begin: for PE32
             // that is 200 - 68 - 20 = 112 bytes. The entry is still in the file but no longer
             // belongs to the header.
             Put16(p.file, header + offsetof(IMAGE_FILE_HEADER, SizeOfOptionalHeader),
                   static_cast<uint32_t>(p.resourceDirectory - header - sizeof(IMAGE_FILE_HEADER)));
         },
         false, false},
        {"an optional header of neither kind", false,
         [&](HANDPROGRAM& p) { Put16(p.file, header + sizeof(IMAGE_FILE_HEADER), IMAGE_ROM_OPTIONAL_HDR_MAGIC); }, false,
         false},
        {"the PE header's offset past the end", false, [&](HANDPROGRAM& p) { Put32(p.file, 0x3C, 0xFFFFFFF0); }, false,
         false},
        {"more sections than the system maps", false,
         [&](HANDPROGRAM& p) { Put16(p.file, header + offsetof(IMAGE_FILE_HEADER, NumberOfSections), 97); }, false,
         false},
    };
    for (const bool wide : {false, true}) {
        const HANDPROGRAM sound = MakeIconProgram(wide);
        GUARDEDBYTES guarded(sound.file.size());
        for (const CASE& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (wide ? " (PE32+)" : " (PE32)"));
            // A fresh copy for every case, so that damage never adds up from one case to the next.
            HANDPROGRAM p = c.named ? MakeIconProgram(wide, L"MAIN") : sound;
            c.damage(p);
            const unsigned char* bytes = guarded.Place(p.file);
            std::vector<ICONGROUP> groups;
            EXPECT_EQ(ListIconGroups(bytes, p.file.size(), groups), c.listed);
            if (!c.listed) {
                EXPECT_EQ(GetLastError(), kBadImage);
            }
            ICONGROUP group;
            // The group is asked for directly and not taken from the list, so ReadIconGroup has to
            // find the damage by itself even when listing has already refused.
            group.name = c.named ? L"MAIN" : L"";
            group.id = 1;
            ICONENTRIES icon;
            EXPECT_EQ(ReadIconGroup(bytes, p.file.size(), group, icon), c.read);
            // A successful read leaves the last error at 0, and a refused one sets the bad-image
            // value anew.
            EXPECT_EQ(GetLastError(), c.read ? 0u : kBadImage);
        }

        // Cut at every length: read whole only when the last resource's bytes are there.
        for (size_t length = 0; length <= sound.file.size(); ++length) {
            std::vector<unsigned char> cut(sound.file.begin(), sound.file.begin() + static_cast<ptrdiff_t>(length));
            const unsigned char* bytes = guarded.Place(cut);
            std::vector<ICONGROUP> groups;
            ICONENTRIES icon;
            // The order of the two calls matters: groups[0] exists only when listing has
            // succeeded.
            const bool read = ListIconGroups(bytes, length, groups) && ReadIconGroup(bytes, length, groups[0], icon);
            // The group's directory is the last data in the section, so one byte less than end
            // must fail. From end on only padding is lacking, and the file must be read although
            // its raw section size runs past the bytes.
            EXPECT_EQ(read, length >= sound.end) << length;
        }
    }
}

}  // namespace
