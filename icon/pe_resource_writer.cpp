// icon/pe_resource_writer.cpp - the resource section rebuilt and the image's
// headers fixed around it. Nothing of the program is moved in memory: the old
// section is reused only when no other data directory, relocation, debug
// entry or the entry point reaches into it; otherwise it stays as it was and
// the tree goes into a new last section. Only the overlay moves in the file,
// and the file offsets that lead into it move with it.
#include "icon/pe_resource_writer.h"

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

constexpr uint16_t kMaxSections = 96;  // as the reader: the system's loader maps no more
constexpr uint32_t kMaxAlignment = 0x10000;
constexpr uint32_t kDataAlignment = 8;
constexpr uint32_t kHighBit = 0x80000000u;
constexpr uint32_t kResourceSectionFlags = IMAGE_SCN_CNT_INITIALIZED_DATA | IMAGE_SCN_MEM_READ;
constexpr uint64_t kFourGiB = uint64_t{1} << 32;
constexpr uint32_t kInvalidImageHash = 577;  // ERROR_INVALID_IMAGE_HASH, which mingw's headers lack

bool PowerOfTwo(uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }
uint64_t AlignUp(uint64_t v, uint32_t alignment) { return (v + alignment - 1) & ~uint64_t{alignment - 1}; }

// The addresses a section takes in memory (its raw size when the header gives none).
uint64_t SectionExtent(const PESECTIONHEADER& s) { return s.virtualSize ? s.virtualSize : s.rawSize; }

bool DirectoryEntry(const PEIMAGE& image, uint32_t index, uint32_t* rva, uint32_t* size)
{
    *rva = *size = 0;
    if (index >= image.directoryCount) return true;
    const unsigned char* p = image.file.bytes + image.directoriesOffset + index * sizeof(IMAGE_DATA_DIRECTORY);
    *rva = GetU32(p);
    *size = GetU32(p + 4);
    return true;
}

// The file offset of `length` bytes at `rva`, inside one section's bytes.
bool MapToFile(const PEIMAGE& image, uint64_t rva, uint64_t length, uint64_t* offset)
{
    for (const PESECTIONHEADER& s : image.sections) {
        const uint64_t mapped = std::min<uint64_t>(SectionExtent(s), s.rawSize);
        if (rva < s.virtualAddress || rva - s.virtualAddress >= mapped) continue;
        if (length > mapped - (rva - s.virtualAddress)) return false;
        *offset = s.rawOffset + (rva - s.virtualAddress);
        return true;
    }
    return false;
}

bool RangesMeet(uint64_t a, uint64_t aLength, uint64_t b, uint64_t bLength)
{
    return a < b + std::max<uint64_t>(bLength, 1) && b < a + std::max<uint64_t>(aLength, 1);
}

// The debug directory's entries: where each one's data lies in the file, so
// that those in the overlay can follow it. False when the directory is not
// in the file's bytes.
bool DebugEntries(const PEIMAGE& image, std::vector<uint64_t>* entries)
{
    uint32_t rva = 0, size = 0;
    DirectoryEntry(image, IMAGE_DIRECTORY_ENTRY_DEBUG, &rva, &size);
    if (rva == 0 || size == 0) return true;
    uint64_t offset = 0;
    if (!MapToFile(image, rva, size, &offset)) return false;
    for (uint32_t i = 0; i < size / sizeof(IMAGE_DEBUG_DIRECTORY); ++i)
        entries->push_back(offset + uint64_t{i} * sizeof(IMAGE_DEBUG_DIRECTORY));
    return true;
}

// Whether anything but the resource tree may live in the section: the entry
// point, another data directory, a relocated page, debug data or the symbol
// table. When that can't be told (a table that can't be found) it may.
bool SectionShared(const PEIMAGE& image, const PESECTIONHEADER& s)
{
    const uint64_t extent = std::max<uint64_t>(SectionExtent(s), s.rawSize);
    if (image.entryPoint && RangesMeet(image.entryPoint, 1, s.virtualAddress, extent)) return true;
    for (uint32_t i = 0; i < image.directoryCount; ++i) {
        uint32_t rva = 0, size = 0;
        DirectoryEntry(image, i, &rva, &size);
        if (i == IMAGE_DIRECTORY_ENTRY_RESOURCE || i == IMAGE_DIRECTORY_ENTRY_SECURITY || rva == 0) continue;
        if (RangesMeet(rva, size, s.virtualAddress, extent)) return true;
    }
    if (image.symbolTable && RangesMeet(image.symbolTable, 1, s.rawOffset, s.rawSize)) return true;
    std::vector<uint64_t> debug;
    if (!DebugEntries(image, &debug)) return true;
    for (uint64_t at : debug) {
        const unsigned char* d = image.file.bytes + at;
        const uint32_t size = GetU32(d + offsetof(IMAGE_DEBUG_DIRECTORY, SizeOfData));
        const uint32_t address = GetU32(d + offsetof(IMAGE_DEBUG_DIRECTORY, AddressOfRawData));
        const uint32_t pointer = GetU32(d + offsetof(IMAGE_DEBUG_DIRECTORY, PointerToRawData));
        if ((address && RangesMeet(address, size, s.virtualAddress, extent)) ||
            (pointer && RangesMeet(pointer, size, s.rawOffset, s.rawSize)))
            return true;
    }
    // Each block of the relocations names a page whose addresses the loader fixes.
    uint32_t rva = 0, size = 0;
    DirectoryEntry(image, IMAGE_DIRECTORY_ENTRY_BASERELOC, &rva, &size);
    if (rva == 0 || size == 0) return false;
    uint64_t offset = 0;
    if (!MapToFile(image, rva, size, &offset)) return true;
    for (uint64_t at = 0; at + 8 <= size;) {
        const uint32_t page = GetU32(image.file.bytes + offset + at);
        const uint32_t blockSize = GetU32(image.file.bytes + offset + at + 4);
        if (blockSize < 8) return true;
        if (RangesMeet(page, 0x1000, s.virtualAddress, extent)) return true;
        at += blockSize;
    }
    return false;
}

// A place in the layout of the section being made.
struct LAYOUT {
    uint64_t size = 0;
    uint64_t Take(uint64_t length)
    {
        const uint64_t at = size;
        size += length;
        return at;
    }
};

uint64_t DirectorySize(size_t entries) { return sizeof(IMAGE_RESOURCE_DIRECTORY) + entries * sizeof(IMAGE_RESOURCE_DIRECTORY_ENTRY); }
uint64_t NameSize(const RESOURCENAME& name) { return name.name.empty() ? 0 : 2 + 2 * uint64_t{name.name.size()}; }

void PutU16(std::vector<unsigned char>& b, uint64_t at, uint32_t v)
{
    b[at] = static_cast<unsigned char>(v);
    b[at + 1] = static_cast<unsigned char>(v >> 8);
}
void PutU32(std::vector<unsigned char>& b, uint64_t at, uint32_t v)
{
    PutU16(b, at, v & 0xFFFF);
    PutU16(b, at + 2, v >> 16);
}

void PutDirectory(std::vector<unsigned char>& b, uint64_t at, const PEDIRECTORYINFO& info, uint32_t named, uint32_t ids)
{
    PutU32(b, at + offsetof(IMAGE_RESOURCE_DIRECTORY, Characteristics), info.characteristics);
    PutU32(b, at + offsetof(IMAGE_RESOURCE_DIRECTORY, TimeDateStamp), info.timeDateStamp);
    PutU16(b, at + offsetof(IMAGE_RESOURCE_DIRECTORY, MajorVersion), info.majorVersion);
    PutU16(b, at + offsetof(IMAGE_RESOURCE_DIRECTORY, MinorVersion), info.minorVersion);
    PutU16(b, at + offsetof(IMAGE_RESOURCE_DIRECTORY, NumberOfNamedEntries), named);
    PutU16(b, at + offsetof(IMAGE_RESOURCE_DIRECTORY, NumberOfIdEntries), ids);
}

// Writes the name once and gives the entry's name field.
uint32_t PutName(std::vector<unsigned char>& b, LAYOUT& names, const RESOURCENAME& name)
{
    if (name.name.empty()) return name.id;
    const uint64_t at = names.Take(NameSize(name));
    PutU16(b, at, static_cast<uint32_t>(name.name.size()));
    for (size_t i = 0; i < name.name.size(); ++i) PutU16(b, at + 2 + 2 * i, static_cast<uint16_t>(name.name[i]));
    return kHighBit | static_cast<uint32_t>(at);
}

template <typename T, typename NAMEOF>
uint32_t NamedCount(const std::vector<T>& list, NAMEOF nameOf)
{
    uint32_t named = 0;
    for (const T& item : list) named += !nameOf(item).name.empty();
    return named;
}

// Fixes the file offsets that lead past `from` (into the overlay) by `delta`.
bool MoveOverlayPointers(const PEIMAGE& image, uint64_t from, int64_t delta, std::vector<unsigned char>& out)
{
    if (delta == 0) return true;
    auto moved = [&](uint32_t pointer, uint32_t* result) {
        const int64_t value = static_cast<int64_t>(pointer) + delta;
        if (value < 0 || static_cast<uint64_t>(value) >= kFourGiB) return false;
        *result = static_cast<uint32_t>(value);
        return true;
    };
    uint32_t value = 0;
    const uint64_t fileHeader = image.optionalOffset - sizeof(IMAGE_FILE_HEADER);
    if (image.symbolTable >= from) {
        if (!moved(image.symbolTable, &value)) return false;
        PutU32(out, fileHeader + offsetof(IMAGE_FILE_HEADER, PointerToSymbolTable), value);
    }
    std::vector<uint64_t> debug;
    if (!DebugEntries(image, &debug)) return false;
    for (uint64_t at : debug) {
        const uint32_t pointer = GetU32(image.file.bytes + at + offsetof(IMAGE_DEBUG_DIRECTORY, PointerToRawData));
        if (pointer < from) continue;
        if (!moved(pointer, &value)) return false;
        PutU32(out, at + offsetof(IMAGE_DEBUG_DIRECTORY, PointerToRawData), value);
    }
    for (size_t i = 0; i < image.sections.size(); ++i) {
        const uint64_t at = image.sectionTableOffset + i * sizeof(IMAGE_SECTION_HEADER);
        for (size_t field : {offsetof(IMAGE_SECTION_HEADER, PointerToRelocations),
                             offsetof(IMAGE_SECTION_HEADER, PointerToLinenumbers)}) {
            const uint32_t pointer = GetU32(image.file.bytes + at + field);
            if (pointer == 0 || pointer < from) continue;
            if (!moved(pointer, &value)) return false;
            PutU32(out, at + field, value);
        }
    }
    return true;
}

void PutSectionHeader(std::vector<unsigned char>& out, uint64_t at, const PESECTIONHEADER& s)
{
    std::memcpy(out.data() + at, s.name, sizeof s.name);
    PutU32(out, at + offsetof(IMAGE_SECTION_HEADER, Misc), s.virtualSize);
    PutU32(out, at + offsetof(IMAGE_SECTION_HEADER, VirtualAddress), s.virtualAddress);
    PutU32(out, at + offsetof(IMAGE_SECTION_HEADER, SizeOfRawData), s.rawSize);
    PutU32(out, at + offsetof(IMAGE_SECTION_HEADER, PointerToRawData), s.rawOffset);
    PutU32(out, at + offsetof(IMAGE_SECTION_HEADER, Characteristics), s.characteristics);
}

bool Fail(PROGRAMWRITEERROR* reason, PROGRAMWRITEERROR why)
{
    *reason = why;
    return false;
}

}  // namespace

uint32_t ProgramWriteSystemError(PROGRAMWRITEERROR reason)
{
    switch (reason) {
    case PROGRAMWRITE_NONE: return ERROR_SUCCESS;
    case PROGRAMWRITE_SIGNED: return kInvalidImageHash;
    case PROGRAMWRITE_DAMAGED: return ERROR_BAD_EXE_FORMAT;
    case PROGRAMWRITE_NOT_REWRITABLE: return ERROR_NOT_SUPPORTED;
    case PROGRAMWRITE_ICON_NOT_VALID: return ERROR_INVALID_DATA;
    case PROGRAMWRITE_NO_MEMORY: return ERROR_NOT_ENOUGH_MEMORY;
    }
    return ERROR_INVALID_FUNCTION;
}

bool ReadPeImage(BYTESPAN file, PEIMAGE& image, PROGRAMWRITEERROR* reason)
{
    image = PEIMAGE();
    image.file = file;
    uint16_t mz = 0, sectionCount = 0, optionalSize = 0, magic = 0;
    uint32_t peOffset = 0, signature = 0;
    if (!ReadU16(file, 0, &mz) || mz != IMAGE_DOS_SIGNATURE ||
        !ReadU32(file, offsetof(IMAGE_DOS_HEADER, e_lfanew), &peOffset) || !ReadU32(file, peOffset, &signature) ||
        signature != IMAGE_NT_SIGNATURE)
        return Fail(reason, PROGRAMWRITE_DAMAGED);
    const uint64_t header = uint64_t{peOffset} + sizeof signature;
    image.optionalOffset = header + sizeof(IMAGE_FILE_HEADER);
    if (!SpanHolds(file.size, header, sizeof(IMAGE_FILE_HEADER)) || !ReadU16(file, image.optionalOffset, &magic))
        return Fail(reason, PROGRAMWRITE_DAMAGED);
    sectionCount = GetU16(file.bytes + header + offsetof(IMAGE_FILE_HEADER, NumberOfSections));
    optionalSize = GetU16(file.bytes + header + offsetof(IMAGE_FILE_HEADER, SizeOfOptionalHeader));
    image.symbolTable = GetU32(file.bytes + header + offsetof(IMAGE_FILE_HEADER, PointerToSymbolTable));
    uint64_t countField = 0;
    // The fields before the data directories sit at the same places in both
    // forms but for the image base's width; these are read by name from each.
    size_t entryField, alignmentField, fileAlignmentField, headersField, checkSumField;
    if (magic == IMAGE_NT_OPTIONAL_HDR32_MAGIC) {
        countField = offsetof(IMAGE_OPTIONAL_HEADER32, NumberOfRvaAndSizes);
        image.directoriesOffset = offsetof(IMAGE_OPTIONAL_HEADER32, DataDirectory);
        entryField = offsetof(IMAGE_OPTIONAL_HEADER32, AddressOfEntryPoint);
        alignmentField = offsetof(IMAGE_OPTIONAL_HEADER32, SectionAlignment);
        fileAlignmentField = offsetof(IMAGE_OPTIONAL_HEADER32, FileAlignment);
        headersField = offsetof(IMAGE_OPTIONAL_HEADER32, SizeOfHeaders);
        checkSumField = offsetof(IMAGE_OPTIONAL_HEADER32, CheckSum);
    } else if (magic == IMAGE_NT_OPTIONAL_HDR64_MAGIC) {
        countField = offsetof(IMAGE_OPTIONAL_HEADER64, NumberOfRvaAndSizes);
        image.directoriesOffset = offsetof(IMAGE_OPTIONAL_HEADER64, DataDirectory);
        entryField = offsetof(IMAGE_OPTIONAL_HEADER64, AddressOfEntryPoint);
        alignmentField = offsetof(IMAGE_OPTIONAL_HEADER64, SectionAlignment);
        fileAlignmentField = offsetof(IMAGE_OPTIONAL_HEADER64, FileAlignment);
        headersField = offsetof(IMAGE_OPTIONAL_HEADER64, SizeOfHeaders);
        checkSumField = offsetof(IMAGE_OPTIONAL_HEADER64, CheckSum);
    } else {
        return Fail(reason, PROGRAMWRITE_DAMAGED);
    }
    const uint64_t optional = image.optionalOffset;
    if (optionalSize < image.directoriesOffset || !SpanHolds(file.size, optional, optionalSize))
        return Fail(reason, PROGRAMWRITE_DAMAGED);
    const unsigned char* o = file.bytes + optional;
    image.entryPoint = GetU32(o + entryField);
    image.sectionAlignment = GetU32(o + alignmentField);
    image.fileAlignment = GetU32(o + fileAlignmentField);
    image.sizeOfHeaders = GetU32(o + headersField);
    image.checkSum = GetU32(o + checkSumField);
    // The count the header gives, as far as its size holds them.
    const uint32_t count = GetU32(o + countField);
    const uint64_t room = (optionalSize - image.directoriesOffset) / sizeof(IMAGE_DATA_DIRECTORY);
    image.directoryCount = static_cast<uint32_t>(std::min<uint64_t>({count, room, IMAGE_NUMBEROF_DIRECTORY_ENTRIES}));
    image.directoriesOffset += optional;
    image.sectionTableOffset = optional + optionalSize;
    const uint64_t tableEnd = image.sectionTableOffset + uint64_t{sectionCount} * sizeof(IMAGE_SECTION_HEADER);
    if (sectionCount > kMaxSections || !PowerOfTwo(image.fileAlignment) || image.fileAlignment > kMaxAlignment ||
        !PowerOfTwo(image.sectionAlignment) || image.sectionAlignment < image.fileAlignment ||
        tableEnd > image.sizeOfHeaders || image.sizeOfHeaders > file.size)
        return Fail(reason, PROGRAMWRITE_DAMAGED);

    image.imageEnd = image.sizeOfHeaders;
    uint64_t nextAddress = 0;
    for (uint16_t i = 0; i < sectionCount; ++i) {
        const unsigned char* p = file.bytes + image.sectionTableOffset + uint64_t{i} * sizeof(IMAGE_SECTION_HEADER);
        PESECTIONHEADER s;
        std::memcpy(s.name, p, sizeof s.name);
        s.virtualSize = GetU32(p + offsetof(IMAGE_SECTION_HEADER, Misc));
        s.virtualAddress = GetU32(p + offsetof(IMAGE_SECTION_HEADER, VirtualAddress));
        s.rawSize = GetU32(p + offsetof(IMAGE_SECTION_HEADER, SizeOfRawData));
        s.rawOffset = GetU32(p + offsetof(IMAGE_SECTION_HEADER, PointerToRawData));
        s.characteristics = GetU32(p + offsetof(IMAGE_SECTION_HEADER, Characteristics));
        // In the addresses' order, none over another, each inside 4 GiB and its bytes inside the file.
        if (s.virtualAddress < nextAddress || uint64_t{s.virtualAddress} + SectionExtent(s) >= kFourGiB ||
            (s.rawSize && (s.rawOffset < image.sizeOfHeaders || !SpanHolds(file.size, s.rawOffset, s.rawSize))))
            return Fail(reason, PROGRAMWRITE_DAMAGED);
        nextAddress = s.virtualAddress + AlignUp(SectionExtent(s), image.sectionAlignment);
        if (s.rawSize) image.imageEnd = std::max<uint64_t>(image.imageEnd, uint64_t{s.rawOffset} + s.rawSize);
        image.sections.push_back(s);
    }
    uint32_t rva = 0, size = 0;
    DirectoryEntry(image, IMAGE_DIRECTORY_ENTRY_SECURITY, &rva, &size);
    if (rva || size) return Fail(reason, PROGRAMWRITE_SIGNED);
    // A header without the resource directory's entry has no place to name a tree.
    if (image.directoryCount <= IMAGE_DIRECTORY_ENTRY_RESOURCE) return Fail(reason, PROGRAMWRITE_NOT_REWRITABLE);
    DirectoryEntry(image, IMAGE_DIRECTORY_ENTRY_RESOURCE, &image.resourceRva, &image.resourceSize);
    *reason = PROGRAMWRITE_NONE;
    return true;
}

bool LayOutPeResources(const PERESOURCETREE& tree, uint32_t rva, uint64_t limit, std::vector<unsigned char>& section)
{
    section.clear();
    // Sizes first: the tables, the data entries, the names, then the data.
    LAYOUT tables, entries, names, data;
    uint64_t leaves = 0;
    tables.Take(DirectorySize(tree.types.size()));
    for (const PERESOURCETYPE& type : tree.types) {
        tables.Take(DirectorySize(type.names.size()));
        names.Take(NameSize(type.type));
        for (const PERESOURCENAMED& named : type.names) {
            tables.Take(DirectorySize(named.languages.size()));
            names.Take(NameSize(named.name));
            leaves += named.languages.size();
            for (const PERESOURCELANGUAGE& leaf : named.languages) {
                data.size = AlignUp(data.size, kDataAlignment);
                data.Take(leaf.data.size);
                if (data.size > limit) return false;
            }
        }
    }
    const uint64_t entriesAt = tables.size;
    const uint64_t namesAt = entriesAt + leaves * sizeof(IMAGE_RESOURCE_DATA_ENTRY);
    const uint64_t dataAt = AlignUp(namesAt + names.size, kDataAlignment);
    // An empty resource's bytes must still begin inside the section, where a reader maps them.
    bool empty = false;
    for (const PERESOURCETYPE& type : tree.types)
        for (const PERESOURCENAMED& named : type.names)
            for (const PERESOURCELANGUAGE& leaf : named.languages) empty |= leaf.data.size == 0;
    const uint64_t total = dataAt + data.size + (empty ? kDataAlignment : 0);
    if (total > limit || uint64_t{rva} + total >= kFourGiB) return false;
    section.assign(total, 0);

    // Then the bytes, breadth first as resource compilers lay them out.
    LAYOUT directory, leaf, name, bytes;
    directory.size = 0;
    leaf.size = entriesAt;
    name.size = namesAt;
    bytes.size = dataAt;
    const uint64_t root = directory.Take(DirectorySize(tree.types.size()));
    auto nameOfType = [](const PERESOURCETYPE& t) -> const RESOURCENAME& { return t.type; };
    auto nameOfNamed = [](const PERESOURCENAMED& n) -> const RESOURCENAME& { return n.name; };
    const uint32_t typesNamed = NamedCount(tree.types, nameOfType);
    PutDirectory(section, root, tree.info, typesNamed, static_cast<uint32_t>(tree.types.size()) - typesNamed);
    std::vector<uint64_t> typeTables;
    for (size_t t = 0; t < tree.types.size(); ++t) {
        const PERESOURCETYPE& type = tree.types[t];
        const uint64_t table = directory.Take(DirectorySize(type.names.size()));
        const uint64_t entry = root + DirectorySize(t);
        PutU32(section, entry, PutName(section, name, type.type));
        PutU32(section, entry + 4, kHighBit | static_cast<uint32_t>(table));
        const uint32_t named = NamedCount(type.names, nameOfNamed);
        PutDirectory(section, table, type.info, named, static_cast<uint32_t>(type.names.size()) - named);
        typeTables.push_back(table);
    }
    for (size_t t = 0; t < tree.types.size(); ++t) {
        const PERESOURCETYPE& type = tree.types[t];
        for (size_t n = 0; n < type.names.size(); ++n) {
            const PERESOURCENAMED& named = type.names[n];
            const uint64_t table = directory.Take(DirectorySize(named.languages.size()));
            const uint64_t entry = typeTables[t] + DirectorySize(n);
            PutU32(section, entry, PutName(section, name, named.name));
            PutU32(section, entry + 4, kHighBit | static_cast<uint32_t>(table));
            PutDirectory(section, table, named.info, 0, static_cast<uint32_t>(named.languages.size()));
            for (size_t l = 0; l < named.languages.size(); ++l) {
                const PERESOURCELANGUAGE& language = named.languages[l];
                const uint64_t dataEntry = leaf.Take(sizeof(IMAGE_RESOURCE_DATA_ENTRY));
                bytes.size = AlignUp(bytes.size, kDataAlignment);
                const uint64_t at = bytes.Take(language.data.size);
                if (language.data.size) std::memcpy(section.data() + at, language.data.bytes, language.data.size);
                PutU32(section, table + DirectorySize(l), language.language);
                PutU32(section, table + DirectorySize(l) + 4, static_cast<uint32_t>(dataEntry));
                PutU32(section, dataEntry + offsetof(IMAGE_RESOURCE_DATA_ENTRY, OffsetToData),
                       static_cast<uint32_t>(rva + at));
                PutU32(section, dataEntry + offsetof(IMAGE_RESOURCE_DATA_ENTRY, Size),
                       static_cast<uint32_t>(language.data.size));
                PutU32(section, dataEntry + offsetof(IMAGE_RESOURCE_DATA_ENTRY, CodePage), language.codePage);
            }
        }
    }
    return true;
}

uint32_t PeCheckSum(BYTESPAN file, uint64_t checkSumOffset)
{
    uint64_t sum = 0;
    for (uint64_t i = 0; i + 1 < file.size; i += 2) {
        if (i >= checkSumOffset && i < checkSumOffset + 4) continue;
        sum += GetU16(file.bytes + i);
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    if (file.size & 1) {
        sum += file.bytes[file.size - 1];
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint32_t>(sum + file.size);
}

bool WritePeResources(const PEIMAGE& image, const PERESOURCETREE& tree, std::vector<unsigned char>& written,
                      PROGRAMWRITEERROR* reason)
{
    written.clear();
    const BYTESPAN file = image.file;
    // However the tree's data is shared, the section stays within a bound of the bytes it came from.
    uint64_t limit = 1 << 20;
    for (const PERESOURCETYPE& type : tree.types)
        for (const PERESOURCENAMED& named : type.names)
            for (const PERESOURCELANGUAGE& language : named.languages) limit += language.data.size;
    limit = std::min<uint64_t>(limit, uint64_t{4} * file.size + (1 << 20));

    // The old section, when the tree begins it and nothing else lives there.
    size_t old = image.sections.size();
    for (size_t i = 0; i < image.sections.size(); ++i) {
        const PESECTIONHEADER& s = image.sections[i];
        if (image.resourceRva && s.virtualAddress == image.resourceRva && s.rawSize) old = i;
    }
    if (old < image.sections.size()) {
        const PESECTIONHEADER& s = image.sections[old];
        bool apart = !SectionShared(image, s);
        for (size_t i = 0; i < image.sections.size(); ++i)
            if (i != old && image.sections[i].rawSize &&
                RangesMeet(image.sections[i].rawOffset, image.sections[i].rawSize, s.rawOffset, s.rawSize))
                apart = false;
        if (!apart) old = image.sections.size();
    }

    std::vector<unsigned char> section;
    std::vector<PESECTIONHEADER> sections = image.sections;
    uint64_t sectionAt = 0, rawSize = 0;  // where the new bytes go in the file, and the room they take
    bool added = false;
    if (old < sections.size()) {
        PESECTIONHEADER& s = sections[old];
        if (!LayOutPeResources(tree, s.virtualAddress, limit, section)) return Fail(reason, PROGRAMWRITE_NOT_REWRITABLE);
        const bool last = old + 1 == sections.size() && uint64_t{s.rawOffset} + s.rawSize == image.imageEnd;
        const uint64_t room = old + 1 < sections.size() ? sections[old + 1].virtualAddress - uint64_t{s.virtualAddress}
                                                        : kFourGiB;
        if (last) {
            sectionAt = s.rawOffset;
            rawSize = AlignUp(section.size(), image.fileAlignment);
        } else if (section.size() <= s.rawSize && section.size() <= room) {
            sectionAt = s.rawOffset;
            rawSize = s.rawSize;
        } else {
            old = sections.size();
        }
        if (old < sections.size()) {
            s.virtualSize = static_cast<uint32_t>(section.size());
            s.rawSize = static_cast<uint32_t>(rawSize);
        }
    }
    if (old == sections.size()) {
        // A new last section, its header in the room after the table, which must be empty.
        const uint64_t headerAt = image.sectionTableOffset + sections.size() * sizeof(IMAGE_SECTION_HEADER);
        uint64_t firstRaw = image.sizeOfHeaders;
        for (const PESECTIONHEADER& s : sections)
            if (s.rawSize) firstRaw = std::min<uint64_t>(firstRaw, s.rawOffset);
        if (sections.size() >= kMaxSections || headerAt + sizeof(IMAGE_SECTION_HEADER) > firstRaw)
            return Fail(reason, PROGRAMWRITE_NOT_REWRITABLE);
        for (uint64_t i = 0; i < sizeof(IMAGE_SECTION_HEADER); ++i)
            if (file.bytes[headerAt + i]) return Fail(reason, PROGRAMWRITE_NOT_REWRITABLE);
        for (uint32_t i = 0; i < image.directoryCount; ++i) {
            uint32_t rva = 0, size = 0;
            DirectoryEntry(image, i, &rva, &size);
            if (i != IMAGE_DIRECTORY_ENTRY_SECURITY && rva && RangesMeet(rva, size, headerAt, sizeof(IMAGE_SECTION_HEADER)))
                return Fail(reason, PROGRAMWRITE_NOT_REWRITABLE);
        }
        uint64_t address = image.sectionAlignment;  // after the headers' page when there is no section
        if (!sections.empty())
            address = sections.back().virtualAddress + AlignUp(SectionExtent(sections.back()), image.sectionAlignment);
        if (address >= kFourGiB || !LayOutPeResources(tree, static_cast<uint32_t>(address), limit, section))
            return Fail(reason, PROGRAMWRITE_NOT_REWRITABLE);
        sectionAt = AlignUp(image.imageEnd, image.fileAlignment);
        rawSize = AlignUp(section.size(), image.fileAlignment);
        PESECTIONHEADER s = {{'.', 'r', 's', 'r', 'c', 0, 0, 0}, static_cast<uint32_t>(section.size()),
                             static_cast<uint32_t>(address), static_cast<uint32_t>(rawSize), 0, kResourceSectionFlags};
        s.rawOffset = static_cast<uint32_t>(sectionAt);
        sections.push_back(s);
        old = sections.size() - 1;
        added = true;
    }
    const PESECTIONHEADER& placed = sections[old];
    uint64_t sizeOfImage = 0, newEnd = std::max<uint64_t>(image.sizeOfHeaders, sectionAt + rawSize);
    for (size_t i = 0; i < sections.size(); ++i) {
        const PESECTIONHEADER& s = sections[i];
        sizeOfImage = std::max<uint64_t>(sizeOfImage, s.virtualAddress + AlignUp(SectionExtent(s), image.sectionAlignment));
        if (i != old && s.rawSize) newEnd = std::max<uint64_t>(newEnd, uint64_t{s.rawOffset} + s.rawSize);
    }
    // The overlay follows the image's bytes wherever they now end.
    const int64_t delta = static_cast<int64_t>(newEnd) - static_cast<int64_t>(image.imageEnd);
    const uint64_t overlay = file.size - image.imageEnd;
    if (sizeOfImage >= kFourGiB || newEnd + overlay >= kFourGiB) return Fail(reason, PROGRAMWRITE_NOT_REWRITABLE);

    written.assign(file.bytes, file.bytes + image.imageEnd);
    written.resize(newEnd + overlay, 0);
    std::memcpy(written.data() + newEnd, file.bytes + image.imageEnd, overlay);
    std::memset(written.data() + sectionAt, 0, rawSize);
    std::memcpy(written.data() + sectionAt, section.data(), section.size());
    if (!MoveOverlayPointers(image, image.imageEnd, delta, written)) {
        written.clear();
        return Fail(reason, PROGRAMWRITE_NOT_REWRITABLE);
    }

    // The headers: the section, the image's size, the initialised data, the directory, the count.
    PutSectionHeader(written, image.sectionTableOffset + old * sizeof(IMAGE_SECTION_HEADER), placed);
    const uint64_t fileHeader = image.optionalOffset - sizeof(IMAGE_FILE_HEADER);
    PutU16(written, fileHeader + offsetof(IMAGE_FILE_HEADER, NumberOfSections), static_cast<uint32_t>(sections.size()));
    const bool wide = GetU16(file.bytes + image.optionalOffset) == IMAGE_NT_OPTIONAL_HDR64_MAGIC;
    const uint64_t o = image.optionalOffset;
    const uint64_t sizeOfImageAt = o + (wide ? offsetof(IMAGE_OPTIONAL_HEADER64, SizeOfImage) : offsetof(IMAGE_OPTIONAL_HEADER32, SizeOfImage));
    const uint64_t dataSizeAt = o + (wide ? offsetof(IMAGE_OPTIONAL_HEADER64, SizeOfInitializedData)
                                          : offsetof(IMAGE_OPTIONAL_HEADER32, SizeOfInitializedData));
    const uint64_t checkSumAt = o + (wide ? offsetof(IMAGE_OPTIONAL_HEADER64, CheckSum) : offsetof(IMAGE_OPTIONAL_HEADER32, CheckSum));
    PutU32(written, sizeOfImageAt, static_cast<uint32_t>(sizeOfImage));
    const uint32_t oldRaw = added ? 0 : image.sections[old].rawSize;
    const uint32_t dataSize = GetU32(file.bytes + dataSizeAt);
    PutU32(written, dataSizeAt, static_cast<uint32_t>(std::max<int64_t>(0, int64_t{dataSize} + int64_t(rawSize) - oldRaw)));
    const uint64_t resourceEntry = image.directoriesOffset + IMAGE_DIRECTORY_ENTRY_RESOURCE * sizeof(IMAGE_DATA_DIRECTORY);
    PutU32(written, resourceEntry, placed.virtualAddress);
    PutU32(written, resourceEntry + 4, static_cast<uint32_t>(section.size()));
    if (image.checkSum) PutU32(written, checkSumAt, PeCheckSum({written.data(), written.size()}, checkSumAt));
    *reason = PROGRAMWRITE_NONE;
    return true;
}
