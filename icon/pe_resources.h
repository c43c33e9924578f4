// icon/pe_resources.h - the resources of a Windows program or library held in
// memory, read as data: the headers lead to the resource tree (type, name,
// language), the tree to each resource's bytes. Any machine (x86, x64, ARM64,
// ...), PE32 and PE32+: nothing is mapped or run, so what the system would
// refuse to load still gives its resources. Every field is checked against
// the bytes before it is read; a tree that loops, runs past the file or
// points outside every section is refused, never followed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/byte_reader.h"

// A resource's name or number.
struct RESOURCENAME {
    std::wstring name;  // empty for a number
    uint16_t id = 0;    // the number, when `name` is empty
};

// A part of the file the program's addresses map to.
struct PESECTION {
    uint32_t rva;
    uint32_t size;         // the bytes the file holds for it, as far as it is mapped
    uint32_t fileOffset;
};

// Where a program's resources lie in its bytes, which must outlive the record.
struct PERESOURCES {
    BYTESPAN file = {nullptr, 0};
    uint32_t rootRva = 0;  // the resource tree's root directory
    std::vector<PESECTION> sections;
};

// Reads the headers of the program in `file`. False when the bytes are not a
// PE file or it has no resource tree. Throws std::bad_alloc when memory runs out.
bool OpenPeResources(BYTESPAN file, PERESOURCES& resources);

// One resource, with its bytes in the language FindPeResource picks.
struct PERESOURCE {
    RESOURCENAME name;
    BYTESPAN data;
};

// The resources of a type in the tree's order, which is the order the
// system's EnumResourceNames gives (named ones first, then by number).
// Those whose name or bytes can't be reached are left out; none when the type
// is absent. Throws std::bad_alloc when the list can't grow.
void ListPeResources(const PERESOURCES& resources, uint16_t type, std::vector<PERESOURCE>& list);

// Whether the tree's root is sound and holds no resource of the type at all:
// a program without icons, as against one whose icons can't be reached.
bool PeResourceTypeAbsent(const PERESOURCES& resources, uint16_t type);

// One resource's bytes. Of several languages the one FindResource takes:
// neutral, the thread's, the user's and the system's language, English, else
// the first.
bool FindPeResource(const PERESOURCES& resources, uint16_t type, const RESOURCENAME& name, BYTESPAN* data);

// A resource directory's own fields, kept when the tree is written again.
struct PEDIRECTORYINFO {
    uint32_t characteristics = 0, timeDateStamp = 0;
    uint16_t majorVersion = 0, minorVersion = 0;
};

// The whole resource tree, every type, name and language, as the program
// holds it. The bytes are spans of the program's (or whatever the caller put
// there), which must outlive the record.
struct PERESOURCELANGUAGE {
    uint16_t language = 0;
    uint32_t codePage = 0;
    BYTESPAN data = {nullptr, 0};
};
struct PERESOURCENAMED {
    RESOURCENAME name;
    PEDIRECTORYINFO info;
    std::vector<PERESOURCELANGUAGE> languages;
};
struct PERESOURCETYPE {
    RESOURCENAME type;
    PEDIRECTORYINFO info;
    std::vector<PERESOURCENAMED> names;
};
struct PERESOURCETREE {
    PEDIRECTORYINFO info;
    std::vector<PERESOURCETYPE> types;  // in the tree's order: named ones, then by number
};

// Reads every resource of the tree, in its order. False when any part of it
// can't be reached (a name, a directory, a data entry or its bytes), a
// directory is reached twice, or the tree has more entries than its sections
// could hold: a tree written again from this record loses nothing. Throws
// std::bad_alloc when memory runs out.
bool ReadPeResourceTree(const PERESOURCES& resources, PERESOURCETREE& tree);
