// icon/pe_resources.cpp - the headers and the resource tree read field by
// field through the bounded reader; structure sizes and field places are the
// system headers' own.
#include "icon/pe_resources.h"

#include <windows.h>

#include <cstddef>
#include <unordered_set>

namespace {

constexpr uint32_t kHighBit = 0x80000000u;  // a named entry, or one leading to a directory
// The system's loader maps no more; it also keeps each address lookup short.
constexpr uint16_t kMaxSections = 96;
constexpr int kTreeDepth = 3;  // type, name, language
constexpr uint16_t kNeutral = 0x0000, kUsEnglish = 0x0409, kEnglish = 0x0009;

// Maps `length` bytes at `rva` to the file: they must lie inside one section's bytes.
bool MapRva(const PERESOURCES& r, uint64_t rva, uint64_t length, uint64_t* offset)
{
    for (const PESECTION& s : r.sections) {
        if (rva < s.rva || rva - s.rva >= s.size) continue;
        if (length > s.size - (rva - s.rva)) return false;
        *offset = s.fileOffset + (rva - s.rva);
        return true;
    }
    return false;
}

// A directory's table (its header and entries) in the file.
struct DIRECTORY {
    uint64_t offset = 0, size = 0;
    uint32_t named = 0, count = 0;
};

// The tables on the way from the root to the directory being read.
struct TREEPATH {
    DIRECTORY tables[kTreeDepth];
    int depth = 0;
};

bool Overlaps(uint64_t offset, uint64_t size, const TREEPATH& path)
{
    for (int i = 0; i < path.depth; ++i)
        if (offset < path.tables[i].offset + path.tables[i].size && path.tables[i].offset < offset + size) return true;
    return false;
}

// The directory at `at` (from the root), one level down: refused past the
// depth of a tree, outside a section, or over a table on the way to it (a loop).
bool EnterDirectory(const PERESOURCES& r, uint32_t at, TREEPATH& path, DIRECTORY* dir)
{
    if (path.depth == kTreeDepth) return false;
    const uint64_t rva = uint64_t{r.rootRva} + at;
    uint64_t offset = 0;
    uint16_t named = 0, ids = 0;
    if (!MapRva(r, rva, sizeof(IMAGE_RESOURCE_DIRECTORY), &offset) ||
        !ReadU16(r.file, offset + offsetof(IMAGE_RESOURCE_DIRECTORY, NumberOfNamedEntries), &named) ||
        !ReadU16(r.file, offset + offsetof(IMAGE_RESOURCE_DIRECTORY, NumberOfIdEntries), &ids))
        return false;
    dir->named = named;
    dir->count = uint32_t{named} + ids;
    dir->size = sizeof(IMAGE_RESOURCE_DIRECTORY) + uint64_t{dir->count} * sizeof(IMAGE_RESOURCE_DIRECTORY_ENTRY);
    if (!MapRva(r, rva, dir->size, &dir->offset) || Overlaps(dir->offset, dir->size, path)) return false;
    path.tables[path.depth++] = *dir;
    return true;
}

// An entry's two fields: its name (or number) and where it leads.
bool ReadEntry(const PERESOURCES& r, const DIRECTORY& dir, uint32_t index, uint32_t* name, uint32_t* target)
{
    const uint64_t at = dir.offset + sizeof(IMAGE_RESOURCE_DIRECTORY) + uint64_t{index} * sizeof(IMAGE_RESOURCE_DIRECTORY_ENTRY);
    return ReadU32(r.file, at, name) && ReadU32(r.file, at + offsetof(IMAGE_RESOURCE_DIRECTORY_ENTRY, OffsetToData), target);
}

// A named entry's name: a count of UTF-16 units, then the units. An empty
// name, or one holding a zero, could not be asked for by name.
bool ReadName(const PERESOURCES& r, uint32_t name, std::wstring* text)
{
    const uint64_t rva = uint64_t{r.rootRva} + (name & ~kHighBit);
    uint64_t offset = 0;
    uint16_t length = 0;
    if (!MapRva(r, rva, sizeof length, &offset) || !ReadU16(r.file, offset, &length) || length == 0) return false;
    if (!MapRva(r, rva, sizeof length + uint64_t{length} * 2, &offset)) return false;
    text->resize(length);
    for (uint16_t i = 0; i < length; ++i) {
        const uint16_t unit = GetU16(r.file.bytes + offset + sizeof length + 2 * size_t{i});
        if (unit == 0) return false;
        (*text)[i] = static_cast<wchar_t>(unit);
    }
    return true;
}

bool LeadsToDirectory(uint32_t target) { return (target & kHighBit) != 0; }

// The entry with `id` among the directory's numbered ones (the low half of
// the field), found as the system finds it: by halving, the entries being
// sorted, and one of the wrong kind is not found. Each search reads a few
// entries, however many the directory holds.
bool FindById(const PERESOURCES& r, const DIRECTORY& dir, uint16_t id, bool directory, uint32_t* target)
{
    uint32_t low = dir.named, high = dir.count;
    while (low < high) {
        const uint32_t middle = low + (high - low) / 2;
        uint32_t name = 0;
        if (!ReadEntry(r, dir, middle, &name, target)) return false;
        const uint16_t found = static_cast<uint16_t>(name);
        if (found == id) return LeadsToDirectory(*target) == directory;
        if (found > id) high = middle;
        else low = middle + 1;
    }
    return false;
}

// The same among the named entries, which are sorted by their UTF-16 units.
bool FindByName(const PERESOURCES& r, const DIRECTORY& dir, const std::wstring& wanted, uint32_t* target)
{
    std::wstring text;
    uint32_t low = 0, high = dir.named;
    while (low < high) {
        const uint32_t middle = low + (high - low) / 2;
        uint32_t name = 0;
        if (!ReadEntry(r, dir, middle, &name, target) || !ReadName(r, name, &text)) return false;
        const int order = wanted.compare(text);
        if (order == 0) return LeadsToDirectory(*target);
        if (order < 0) high = middle;
        else low = middle + 1;
    }
    return false;
}

// The language's data entry, in the order FindResource tries them when no
// language is asked for: neutral, the thread's, the user's and the system's
// language (each, then without its country), English, else the first one.
bool ChooseLanguage(const PERESOURCES& r, const DIRECTORY& dir, uint32_t* target)
{
    const LANGID thread = LANGIDFROMLCID(GetThreadLocale()), user = LANGIDFROMLCID(GetUserDefaultLCID()),
                 system = LANGIDFROMLCID(GetSystemDefaultLCID());
    const uint16_t languages[] = {kNeutral,
                                  thread,
                                  MAKELANGID(PRIMARYLANGID(thread), SUBLANG_NEUTRAL),
                                  user,
                                  MAKELANGID(PRIMARYLANGID(user), SUBLANG_NEUTRAL),
                                  system,
                                  MAKELANGID(PRIMARYLANGID(system), SUBLANG_NEUTRAL),
                                  kUsEnglish,
                                  kEnglish};
    for (uint16_t language : languages)
        if (FindById(r, dir, language, false, target)) return true;
    for (uint32_t i = 0; i < dir.count; ++i) {
        uint32_t name = 0;
        if (!ReadEntry(r, dir, i, &name, target)) return false;
        if (!LeadsToDirectory(*target)) return true;
    }
    return false;
}

// A data entry's bytes, inside one section and over none of the tables that led to it.
bool ReadData(const PERESOURCES& r, uint32_t target, const TREEPATH& path, BYTESPAN* data)
{
    uint64_t entry = 0, offset = 0;
    uint32_t rva = 0, size = 0;
    if (!MapRva(r, uint64_t{r.rootRva} + target, sizeof(IMAGE_RESOURCE_DATA_ENTRY), &entry) ||
        Overlaps(entry, sizeof(IMAGE_RESOURCE_DATA_ENTRY), path) ||
        !ReadU32(r.file, entry + offsetof(IMAGE_RESOURCE_DATA_ENTRY, OffsetToData), &rva) ||
        !ReadU32(r.file, entry + offsetof(IMAGE_RESOURCE_DATA_ENTRY, Size), &size) ||
        !MapRva(r, rva, size, &offset) || Overlaps(offset, size, path))
        return false;
    *data = {r.file.bytes + offset, size};
    return true;
}

// The type's directory, below the root.
bool EnterType(const PERESOURCES& r, uint16_t type, TREEPATH& path, DIRECTORY* dir)
{
    DIRECTORY root;
    uint32_t target = 0;
    return EnterDirectory(r, 0, path, &root) && FindById(r, root, type, true, &target) &&
           EnterDirectory(r, target & ~kHighBit, path, dir);
}

// A name's bytes, from the directory of its languages.
bool ReadLanguages(const PERESOURCES& r, uint32_t target, TREEPATH path, BYTESPAN* data)
{
    DIRECTORY languages;
    return EnterDirectory(r, target & ~kHighBit, path, &languages) && ChooseLanguage(r, languages, &target) &&
           ReadData(r, target, path, data);
}

}  // namespace

bool OpenPeResources(BYTESPAN file, PERESOURCES& resources)
{
    resources = PERESOURCES();
    resources.file = file;
    uint16_t mz = 0, sectionCount = 0, optionalSize = 0, magic = 0;
    uint32_t peOffset = 0, signature = 0;
    if (!ReadU16(file, 0, &mz) || mz != IMAGE_DOS_SIGNATURE ||
        !ReadU32(file, offsetof(IMAGE_DOS_HEADER, e_lfanew), &peOffset) || !ReadU32(file, peOffset, &signature) ||
        signature != IMAGE_NT_SIGNATURE)
        return false;
    // Any machine: the resources are laid out alike for all.
    const uint64_t header = uint64_t{peOffset} + sizeof signature;
    const uint64_t optional = header + sizeof(IMAGE_FILE_HEADER);
    if (!ReadU16(file, header + offsetof(IMAGE_FILE_HEADER, NumberOfSections), &sectionCount) ||
        !ReadU16(file, header + offsetof(IMAGE_FILE_HEADER, SizeOfOptionalHeader), &optionalSize) ||
        !ReadU16(file, optional, &magic) || sectionCount > kMaxSections)
        return false;
    uint64_t countField = 0, directories = 0;
    if (magic == IMAGE_NT_OPTIONAL_HDR32_MAGIC) {
        countField = offsetof(IMAGE_OPTIONAL_HEADER32, NumberOfRvaAndSizes);
        directories = offsetof(IMAGE_OPTIONAL_HEADER32, DataDirectory);
    } else if (magic == IMAGE_NT_OPTIONAL_HDR64_MAGIC) {
        countField = offsetof(IMAGE_OPTIONAL_HEADER64, NumberOfRvaAndSizes);
        directories = offsetof(IMAGE_OPTIONAL_HEADER64, DataDirectory);
    } else {
        return false;
    }
    // The resource directory's entry must lie in the optional header, as its count says.
    const uint64_t resourceEntry = directories + IMAGE_DIRECTORY_ENTRY_RESOURCE * sizeof(IMAGE_DATA_DIRECTORY);
    uint32_t directoryCount = 0;
    if (!ReadU32(file, optional + countField, &directoryCount) || directoryCount <= IMAGE_DIRECTORY_ENTRY_RESOURCE ||
        resourceEntry + sizeof(IMAGE_DATA_DIRECTORY) > optionalSize ||
        !ReadU32(file, optional + resourceEntry + offsetof(IMAGE_DATA_DIRECTORY, VirtualAddress), &resources.rootRva) ||
        resources.rootRva == 0)
        return false;

    const uint64_t table = optional + optionalSize;
    if (!SpanHolds(file.size, table, uint64_t{sectionCount} * sizeof(IMAGE_SECTION_HEADER))) return false;
    for (uint16_t i = 0; i < sectionCount; ++i) {
        const uint64_t at = table + uint64_t{i} * sizeof(IMAGE_SECTION_HEADER);
        const unsigned char* s = file.bytes + at;
        const uint32_t virtualSize = GetU32(s + offsetof(IMAGE_SECTION_HEADER, Misc));
        const uint32_t rawSize = GetU32(s + offsetof(IMAGE_SECTION_HEADER, SizeOfRawData));
        const uint32_t rawOffset = GetU32(s + offsetof(IMAGE_SECTION_HEADER, PointerToRawData));
        // What is mapped of the file's bytes: the raw data, as far as the section
        // reaches in memory and the file reaches at all.
        uint64_t size = virtualSize && virtualSize < rawSize ? virtualSize : rawSize;
        if (rawOffset >= file.size) size = 0;
        else if (size > file.size - rawOffset) size = file.size - rawOffset;
        if (size) resources.sections.push_back({GetU32(s + offsetof(IMAGE_SECTION_HEADER, VirtualAddress)),
                                                static_cast<uint32_t>(size), rawOffset});
    }
    return true;
}

void ListPeResources(const PERESOURCES& resources, uint16_t type, std::vector<PERESOURCE>& list)
{
    list.clear();
    TREEPATH path;
    DIRECTORY names;
    if (!EnterType(resources, type, path, &names)) return;
    // A directory of languages reached twice is refused: the list's work stays
    // within the file's own bytes.
    std::unordered_set<uint32_t> seen;
    for (uint32_t i = 0; i < names.count; ++i) {
        uint32_t name = 0, target = 0;
        if (!ReadEntry(resources, names, i, &name, &target)) break;
        PERESOURCE resource;
        if (name & kHighBit) {
            if (!ReadName(resources, name, &resource.name.name)) continue;
        } else {
            resource.name.id = static_cast<uint16_t>(name);
        }
        if (!LeadsToDirectory(target) || !seen.insert(target).second) continue;
        if (ReadLanguages(resources, target, path, &resource.data)) list.push_back(std::move(resource));
    }
}

bool PeResourceTypeAbsent(const PERESOURCES& resources, uint16_t type)
{
    TREEPATH path;
    DIRECTORY root;
    uint32_t target = 0;
    return EnterDirectory(resources, 0, path, &root) && !FindById(resources, root, type, true, &target);
}

bool FindPeResource(const PERESOURCES& resources, uint16_t type, const RESOURCENAME& name, BYTESPAN* data)
{
    TREEPATH path;
    DIRECTORY names;
    uint32_t target = 0;
    if (!EnterType(resources, type, path, &names)) return false;
    const bool found = name.name.empty() ? FindById(resources, names, name.id, true, &target)
                                         : FindByName(resources, names, name.name, &target);
    return found && ReadLanguages(resources, target, path, data);
}

namespace {

PEDIRECTORYINFO ReadDirectoryInfo(const PERESOURCES& r, const DIRECTORY& dir)
{
    const unsigned char* p = r.file.bytes + dir.offset;
    PEDIRECTORYINFO info;
    info.characteristics = GetU32(p + offsetof(IMAGE_RESOURCE_DIRECTORY, Characteristics));
    info.timeDateStamp = GetU32(p + offsetof(IMAGE_RESOURCE_DIRECTORY, TimeDateStamp));
    info.majorVersion = GetU16(p + offsetof(IMAGE_RESOURCE_DIRECTORY, MajorVersion));
    info.minorVersion = GetU16(p + offsetof(IMAGE_RESOURCE_DIRECTORY, MinorVersion));
    return info;
}

// Reading a whole tree: each directory once, and no more entries than the
// sections' bytes could hold, so that the work stays within the file's size.
struct TREEREAD {
    std::unordered_set<uint32_t> directories;
    uint64_t entriesLeft = 0;
};

// An entry of a directory, named or numbered, leading where `directory` says.
bool ReadTreeEntry(const PERESOURCES& r, const DIRECTORY& dir, uint32_t index, bool directory, TREEREAD& read,
                   RESOURCENAME* name, uint32_t* target)
{
    uint32_t field = 0;
    if (read.entriesLeft == 0) return false;
    --read.entriesLeft;
    if (!ReadEntry(r, dir, index, &field, target) || LeadsToDirectory(*target) != directory) return false;
    // Named entries come first in a directory, numbered ones after them.
    if ((field & kHighBit) != 0) {
        if (index >= dir.named || !ReadName(r, field, &name->name)) return false;
    } else {
        if (index < dir.named || field > 0xFFFF) return false;
        name->id = static_cast<uint16_t>(field);
    }
    return true;
}

bool EnterTreeDirectory(const PERESOURCES& r, uint32_t target, TREEPATH& path, TREEREAD& read, DIRECTORY* dir)
{
    const uint32_t at = target & ~kHighBit;
    return read.directories.insert(at).second && EnterDirectory(r, at, path, dir);
}

bool ReadTreeLanguages(const PERESOURCES& r, uint32_t target, TREEPATH path, TREEREAD& read, PERESOURCENAMED& named)
{
    DIRECTORY languages;
    if (!EnterTreeDirectory(r, target, path, read, &languages) || languages.count == 0) return false;
    named.info = ReadDirectoryInfo(r, languages);
    for (uint32_t i = 0; i < languages.count; ++i) {
        RESOURCENAME language;
        uint32_t entry = 0;
        uint64_t offset = 0;
        PERESOURCELANGUAGE leaf;
        if (!ReadTreeEntry(r, languages, i, false, read, &language, &entry) || !language.name.empty() ||
            !ReadData(r, entry, path, &leaf.data) ||
            !MapRva(r, uint64_t{r.rootRva} + entry, sizeof(IMAGE_RESOURCE_DATA_ENTRY), &offset))
            return false;
        leaf.language = language.id;
        leaf.codePage = GetU32(r.file.bytes + offset + offsetof(IMAGE_RESOURCE_DATA_ENTRY, CodePage));
        named.languages.push_back(leaf);
    }
    return true;
}

}  // namespace

bool ReadPeResourceTree(const PERESOURCES& resources, PERESOURCETREE& tree)
{
    tree = PERESOURCETREE();
    TREEREAD read;
    for (const PESECTION& s : resources.sections) read.entriesLeft += s.size / sizeof(IMAGE_RESOURCE_DIRECTORY_ENTRY);
    TREEPATH path;
    DIRECTORY root;
    if (!EnterTreeDirectory(resources, 0, path, read, &root)) return false;
    tree.info = ReadDirectoryInfo(resources, root);
    for (uint32_t t = 0; t < root.count; ++t) {
        PERESOURCETYPE type;
        uint32_t target = 0;
        TREEPATH typePath = path;
        DIRECTORY names;
        if (!ReadTreeEntry(resources, root, t, true, read, &type.type, &target) ||
            !EnterTreeDirectory(resources, target, typePath, read, &names))
            return false;
        type.info = ReadDirectoryInfo(resources, names);
        for (uint32_t n = 0; n < names.count; ++n) {
            PERESOURCENAMED named;
            if (!ReadTreeEntry(resources, names, n, true, read, &named.name, &target) ||
                !ReadTreeLanguages(resources, target, typePath, read, named))
                return false;
            type.names.push_back(std::move(named));
        }
        tree.types.push_back(std::move(type));
    }
    return true;
}
