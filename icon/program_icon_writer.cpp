// icon/program_icon_writer.cpp - the icon group replaced in the tree read
// whole, then the tree written back by the resource section writer.
#include "icon/program_icon_writer.h"

#include <windows.h>

#include <algorithm>
#include <new>
#include <set>

namespace {

constexpr uint16_t kIconType = 3;        // RT_ICON
constexpr uint16_t kGroupIconType = 14;  // RT_GROUP_ICON
constexpr uint32_t kFileHeaderSize = 6, kFileRecordSize = 16;
constexpr uint32_t kGroupHeaderSize = 6, kGroupRecordSize = 14;

// One entry of the icon file: its record's first 12 bytes (size, colours,
// planes, bit count, byte count) and its bytes.
struct ICONFILEENTRY {
    const unsigned char* record;
    BYTESPAN bytes;
};

bool ReadIconFile(BYTESPAN icon, std::vector<ICONFILEENTRY>& entries)
{
    uint16_t reserved = 1, type = 0, count = 0;
    if (!ReadU16(icon, 0, &reserved) || !ReadU16(icon, 2, &type) || !ReadU16(icon, 4, &count) || reserved != 0 ||
        type != 1 || count == 0 || !SpanHolds(icon.size, kFileHeaderSize, uint64_t{count} * kFileRecordSize))
        return false;
    for (uint16_t i = 0; i < count; ++i) {
        const unsigned char* r = icon.bytes + kFileHeaderSize + size_t{i} * kFileRecordSize;
        const uint32_t size = GetU32(r + 8), offset = GetU32(r + 12);
        if (size == 0 || !SpanHolds(icon.size, offset, size)) return false;
        entries.push_back({r, {icon.bytes + offset, size}});
    }
    return true;
}

bool SameName(const RESOURCENAME& a, const RESOURCENAME& b) { return a.name == b.name && (!a.name.empty() || a.id == b.id); }

// Before `b` in a directory: named entries first, by their units, then numbers.
bool NameBefore(const RESOURCENAME& a, const RESOURCENAME& b)
{
    if (a.name.empty() != b.name.empty()) return !a.name.empty();
    return a.name.empty() ? a.id < b.id : a.name < b.name;
}

// Sorts each directory as the system's lookup, which halves, needs it; a
// directory naming one thing twice is refused (which one would be found?).
template <typename T, typename NAMEOF>
bool SortDirectory(std::vector<T>& list, NAMEOF nameOf)
{
    std::stable_sort(list.begin(), list.end(), [&](const T& a, const T& b) { return NameBefore(nameOf(a), nameOf(b)); });
    for (size_t i = 1; i < list.size(); ++i)
        if (SameName(nameOf(list[i - 1]), nameOf(list[i]))) return false;
    return true;
}

bool SortTree(PERESOURCETREE& tree)
{
    if (!SortDirectory(tree.types, [](const PERESOURCETYPE& t) -> const RESOURCENAME& { return t.type; })) return false;
    for (PERESOURCETYPE& type : tree.types) {
        if (!SortDirectory(type.names, [](const PERESOURCENAMED& n) -> const RESOURCENAME& { return n.name; })) return false;
        for (PERESOURCENAMED& named : type.names) {
            std::stable_sort(named.languages.begin(), named.languages.end(),
                             [](const PERESOURCELANGUAGE& a, const PERESOURCELANGUAGE& b) { return a.language < b.language; });
            for (size_t i = 1; i < named.languages.size(); ++i)
                if (named.languages[i - 1].language == named.languages[i].language) return false;
        }
    }
    return true;
}

PERESOURCETYPE& TypeOf(PERESOURCETREE& tree, uint16_t id)
{
    RESOURCENAME name;
    name.id = id;
    auto at = std::find_if(tree.types.begin(), tree.types.end(),
                           [&](const PERESOURCETYPE& t) { return !NameBefore(t.type, name); });
    if (at == tree.types.end() || !SameName(at->type, name)) {
        PERESOURCETYPE type;
        type.type = name;
        at = tree.types.insert(at, type);
    }
    return *at;
}

// The icon numbers a group's directory names, as far as its records reach.
void GroupIcons(BYTESPAN group, std::set<uint16_t>& ids)
{
    uint16_t count = 0;
    if (!ReadU16(group, 4, &count)) return;
    for (uint32_t i = 0; i < count && SpanHolds(group.size, kGroupHeaderSize + uint64_t{i} * kGroupRecordSize, kGroupRecordSize); ++i)
        ids.insert(GetU16(group.bytes + kGroupHeaderSize + size_t{i} * kGroupRecordSize + 12));
}

BOOL Fail(PROGRAMWRITEERROR* reason, PROGRAMWRITEERROR why)
{
    *reason = why;
    SetLastError(ProgramWriteSystemError(why));
    return FALSE;
}

}  // namespace

BOOL WriteProgramIcon(BYTESPAN program, const RESOURCENAME& group, BYTESPAN icon, std::vector<unsigned char>& written,
                      PROGRAMWRITEERROR* reason)
{
    written.clear();
    try {
        PEIMAGE image;
        if (!ReadPeImage(program, image, reason)) return Fail(reason, *reason);
        std::vector<ICONFILEENTRY> entries;
        if (!ReadIconFile(icon, entries)) return Fail(reason, PROGRAMWRITE_ICON_NOT_VALID);

        PERESOURCETREE tree;
        if (image.resourceRva) {
            PERESOURCES resources;
            if (!OpenPeResources(program, resources) || !ReadPeResourceTree(resources, tree))
                return Fail(reason, PROGRAMWRITE_NOT_REWRITABLE);
        }
        // The first group is the tree's first as the program holds it; the
        // written tree is sorted, as it is already in every sound program.
        RESOURCENAME target = group;
        if (target.name.empty() && target.id == 0) {
            target.id = 1;
            for (const PERESOURCETYPE& type : tree.types)
                if (type.type.name.empty() && type.type.id == kGroupIconType && !type.names.empty()) {
                    target = type.names.front().name;
                    break;
                }
        }
        if (!SortTree(tree)) return Fail(reason, PROGRAMWRITE_NOT_REWRITABLE);
        // Both types first: adding one moves the other in the list.
        TypeOf(tree, kIconType);
        TypeOf(tree, kGroupIconType);
        PERESOURCETYPE& groups = TypeOf(tree, kGroupIconType);
        PERESOURCETYPE& icons = TypeOf(tree, kIconType);
        // The icons the old group named, and those every other group names.
        std::set<uint16_t> oldIcons, keptIcons;
        uint16_t language = 0;
        auto named = std::find_if(groups.names.begin(), groups.names.end(),
                                  [&](const PERESOURCENAMED& n) { return !NameBefore(n.name, target); });
        const bool exists = named != groups.names.end() && SameName(named->name, target);
        for (const PERESOURCENAMED& other : groups.names)
            for (const PERESOURCELANGUAGE& leaf : other.languages)
                GroupIcons(leaf.data, SameName(other.name, target) ? oldIcons : keptIcons);
        if (exists) language = named->languages.front().language;

        // Removed: the old group's icons no other group names, in every language.
        std::vector<uint16_t> freed;
        for (auto it = icons.names.begin(); it != icons.names.end();) {
            const bool free = it->name.name.empty() && oldIcons.count(it->name.id) && !keptIcons.count(it->name.id);
            if (free) {
                freed.push_back(it->name.id);
                it = icons.names.erase(it);
            } else {
                ++it;
            }
        }
        // Numbers for the new icons: the freed ones, then the lowest unused anywhere.
        std::set<uint16_t> taken(keptIcons);
        for (const PERESOURCENAMED& n : icons.names)
            if (n.name.name.empty()) taken.insert(n.name.id);
        std::vector<uint16_t> ids;
        for (uint16_t id : freed)
            if (ids.size() < entries.size()) ids.push_back(id);
        for (uint32_t id = 1; ids.size() < entries.size() && id <= 0xFFFF; ++id)
            if (!taken.count(static_cast<uint16_t>(id)) && std::find(ids.begin(), ids.end(), id) == ids.end())
                ids.push_back(static_cast<uint16_t>(id));
        if (ids.size() < entries.size()) return Fail(reason, PROGRAMWRITE_NOT_REWRITABLE);

        // The group's directory, in the icon's order.
        std::vector<unsigned char> directory(kGroupHeaderSize + entries.size() * kGroupRecordSize);
        directory[2] = 1;
        directory[4] = static_cast<unsigned char>(entries.size());
        directory[5] = static_cast<unsigned char>(entries.size() >> 8);
        for (size_t i = 0; i < entries.size(); ++i) {
            unsigned char* r = directory.data() + kGroupHeaderSize + i * kGroupRecordSize;
            std::copy(entries[i].record, entries[i].record + 12, r);
            r[12] = static_cast<unsigned char>(ids[i]);
            r[13] = static_cast<unsigned char>(ids[i] >> 8);

            PERESOURCENAMED entry;
            entry.name.id = ids[i];
            entry.languages.push_back({language, 0, entries[i].bytes});
            auto at = std::find_if(icons.names.begin(), icons.names.end(),
                                   [&](const PERESOURCENAMED& n) { return !NameBefore(n.name, entry.name); });
            icons.names.insert(at, entry);
        }
        const BYTESPAN directoryBytes = {directory.data(), directory.size()};
        named = std::find_if(groups.names.begin(), groups.names.end(),
                             [&](const PERESOURCENAMED& n) { return !NameBefore(n.name, target); });
        if (exists) {
            for (PERESOURCELANGUAGE& leaf : named->languages) leaf.data = directoryBytes;
        } else {
            PERESOURCENAMED added;
            added.name = target;
            added.languages.push_back({0, 0, directoryBytes});
            groups.names.insert(named, added);
        }
        if (!WritePeResources(image, tree, written, reason)) return Fail(reason, *reason);
    } catch (const std::bad_alloc&) {
        written.clear();
        return Fail(reason, PROGRAMWRITE_NO_MEMORY);
    }
    SetLastError(0);
    *reason = PROGRAMWRITE_NONE;
    return TRUE;
}
