// tests/support/program_writes.cpp - the written program read back by our
// reader: the whole tree of both programs compared resource by resource.
#include "support/program_writes.h"

#include <windows.h>

#include <cstring>
#include <map>
#include <set>
#include <tuple>

#include "icon/program_icons.h"
#include "support/hand_icons.h"

namespace {

// Makes an icon of predictable pixels and checks a program into which an icon was written. The
// check flattens the resource trees of both programs into maps, reads the written group back and
// compares it with the icon file, then works out from the group data which icon numbers may vanish
// or appear. With those sets it walks both maps, so that losses, changes and additions are all
// found, and ends with the bytes after the image. The first difference ends the check and is
// returned as text.
constexpr uint16_t kIconType = 3, kGroupType = 14;

std::string Describe(const RESOURCENAME& name)
{
    if (name.name.empty()) return std::to_string(name.id);
    std::string s;
    for (wchar_t c : name.name) s += c < 128 ? static_cast<char>(c) : '?';
    return "\"" + s + "\"";
}

// Every resource of a tree by type, name and language.
typedef std::tuple<std::wstring, int, std::wstring, int, int> KEY;  // type name or id, name or id, language
struct LEAF {
    uint32_t codePage;
    std::vector<unsigned char> bytes;
};
// The half not in use gets a fixed value, so a number and a name never meet: id 7 becomes an empty
// name with 7, the name "7" becomes "7" with -1.
KEY Key(const RESOURCENAME& type, const RESOURCENAME& name, uint16_t language)
{
    return KEY(type.name, type.name.empty() ? type.id : -1, name.name, name.name.empty() ? name.id : -1, language);
}

bool ReadTree(const std::vector<unsigned char>& program, std::map<KEY, LEAF>& leaves, std::string& failure,
              RESOURCENAME* firstGroup = nullptr)
{
    PERESOURCES resources;
    PERESOURCETREE tree;
    if (!OpenPeResources({program.data(), program.size()}, resources) || !ReadPeResourceTree(resources, tree)) {
        failure = "the resource tree can't be read whole";
        return false;
    }
    for (const PERESOURCETYPE& type : tree.types) {
        // Without an icon group firstGroup keeps the value the caller gave it, which serves as the
        // default.
        if (firstGroup && type.type.name.empty() && type.type.id == kGroupType && !type.names.empty())
            *firstGroup = type.names.front().name;
        for (const PERESOURCENAMED& named : type.names)
            for (const PERESOURCELANGUAGE& leaf : named.languages)
                leaves[Key(type.type, named.name, leaf.language)] =
                    LEAF{leaf.codePage, std::vector<unsigned char>(leaf.data.bytes, leaf.data.bytes + leaf.data.size)};
    }
    return true;
}

bool IsGroup(const KEY& key, const RESOURCENAME& group)
{
    // The language is not compared, so the group matches in each of its languages. A named group
    // is matched by its name alone, its id being ignored.
    return std::get<0>(key).empty() && std::get<1>(key) == kGroupType && std::get<2>(key) == group.name &&
           (!group.name.empty() || std::get<3>(key) == group.id);
}

std::set<int> IconsOfGroups(const std::map<KEY, LEAF>& leaves, const RESOURCENAME* only, bool include)
{
    std::set<int> ids;
    for (const auto& [key, leaf] : leaves) {
        if (!std::get<0>(key).empty() || std::get<1>(key) != kGroupType) continue;
        // With include the icons of the group `only` are gathered, without it those of the other
        // groups; a null `only` takes all groups. An icon shared by two groups can therefore be in
        // both sets.
        if (only && IsGroup(key, *only) != include) continue;
        const std::vector<unsigned char>& g = leaf.bytes;
        if (g.size() < 6) continue;
        const size_t count = g[4] | g[5] << 8;
        // Group data is a 6-byte header, its count at byte 4, then records of 14 bytes ending in
        // the icon's number: the second record's number is at bytes 32 and 33. A count larger than
        // the data holds stops at the last whole record.
        for (size_t i = 0; i < count && 6 + 14 * (i + 1) <= g.size(); ++i) ids.insert(g[6 + 14 * i + 12] | g[6 + 14 * i + 13] << 8);
    }
    return ids;
}

}  // namespace

uint32_t WrittenIconPixel(int size, int x, int y)
{
    // Red grows to the right and green downwards, so a flipped or turned image shows. Blue
    // includes the size, which tells the entries apart: pixel 0, 0 of size 16 is 0xFF000030.
    const uint32_t r = (x * 255 / size) & 0xFF, g = (y * 255 / size) & 0xFF, b = ((x + y) % 4 == 0 ? 0x20 : 0xC0) + size;
    return 0xFF000000u | r << 16 | g << 8 | (b & 0xFF);
}

std::vector<unsigned char> MakeWrittenIcon()
{
    std::vector<std::vector<unsigned char>> entries;
    std::vector<RECORD> records;
    for (int size : {16, 24, 32, 48}) {
        // Header, 32-bit pixels, then AND rows padded to 4 bytes: size 16 takes 40 + 1024 + 64 =
        // 1128 bytes. The AND bits stay 0, so nothing is transparent.
        std::vector<unsigned char> e(40 + size * size * 4 + ((size + 31) / 32 * 4) * size, 0);
        Put32(e, 0, 40);
        Put32(e, 4, size);
        // The height in an icon's bitmap header counts the colour rows and the AND rows together.
        Put32(e, 8, 2 * size);
        Put16(e, 12, 1);
        Put16(e, 14, 32);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) Put32(e, 40 + 4 * ((size - 1 - y) * size + x), WrittenIconPixel(size, x, y));
        entries.push_back(e);
        records.push_back({static_cast<uint8_t>(size), static_cast<uint8_t>(size), 0, 0, 1, 32});
    }
    return MakeIconFile(entries, 1, records);
}

std::string CheckWrittenProgram(const std::vector<unsigned char>& original, const std::vector<unsigned char>& written,
                                const std::vector<unsigned char>& icon, const RESOURCENAME& requested, size_t overlay)
{
    std::map<KEY, LEAF> before, after;
    std::string failure;
    RESOURCENAME first;
    first.id = 1;  // a program without icons gets group 1
    PERESOURCES probe;
    // An original whose resources can't be opened leaves `before` empty and is no failure; one
    // that opens but can't be read whole is.
    if (OpenPeResources({original.data(), original.size()}, probe) && !ReadTree(original, before, failure, &first))
        return "before: " + failure;
    if (!ReadTree(written, after, failure)) return "after: " + failure;

    // The group written: the one named, else the original's first.
    const RESOURCENAME group = requested.name.empty() && requested.id == 0 ? first : requested;
    // Our reader finds the group with the icon's entries, in order, byte for byte.
    ICONGROUP wanted;
    wanted.name = group.name;
    wanted.id = group.id;
    ICONENTRIES read;
    if (!ReadIconGroup(written.data(), written.size(), wanted, read)) return "the group " + Describe(group) + " can't be read";
    const size_t count = icon[4] | icon[5] << 8;
    if (read.entries.size() != count) return "the group holds " + std::to_string(read.entries.size()) + " entries";
    for (size_t i = 0; i < count; ++i) {
        // File records are 16 bytes, with the data's size at 8 and its offset at 12. These are
        // used unchecked, so the icon passed in must be well formed.
        const unsigned char* r = icon.data() + 6 + 16 * i;
        const uint32_t size = GetU32(r + 8), offset = GetU32(r + 12);
        const ICONENTRY& e = read.entries[i];
        const ENTRYRECORD expected = {r[0], r[1], r[2], r[3], GetU16(r + 4), GetU16(r + 6)};
        if (std::memcmp(&e.record, &expected, sizeof expected) != 0) return "entry " + std::to_string(i) + "'s record differs";
        if (e.bytes.size != size || std::memcmp(e.bytes.data, icon.data() + offset, size) != 0)
            return "entry " + std::to_string(i) + "'s bytes differ";
    }

    // Every other resource as it was; the old group's own icons gone; the new ones added.
    const std::set<int> oldIcons = IconsOfGroups(before, &group, true), keptIcons = IconsOfGroups(before, &group, false);
    const std::set<int> newIcons = IconsOfGroups(after, &group, true);
    for (const auto& [key, leaf] : before) {
        // Only numbered icons count here; a named one is compared like any other resource. Inside
        // this loop the flag hides the parameter `icon`.
        const bool icon = std::get<0>(key).empty() && std::get<1>(key) == kIconType && std::get<3>(key) >= 0;
        // The group's contents were compared above, so here each of its languages need only still
        // exist.
        if (IsGroup(key, group)) {
            if (!after.count(key)) return "the group lost its language " + std::to_string(std::get<4>(key));
            continue;
        }
        // If group 1 held icons 1 and 2 and group 2 holds 2 and 3, writing group 1 must remove
        // icon 1 and keep 2. Number 1 may still be there when a new icon has taken it.
        if (icon && oldIcons.count(std::get<3>(key)) && !keptIcons.count(std::get<3>(key))) {
            if (after.count(key) && !newIcons.count(std::get<3>(key))) return "an icon of the old group is left";
            continue;
        }
        auto found = after.find(key);
        if (found == after.end()) return "a resource is gone: " + std::to_string(std::get<1>(key)) + "/" + Describe({std::get<2>(key), static_cast<uint16_t>(std::get<3>(key))});
        if (found->second.codePage != leaf.codePage || found->second.bytes != leaf.bytes)
            return "a resource changed: " + std::to_string(std::get<1>(key)) + "/" + Describe({std::get<2>(key), static_cast<uint16_t>(std::get<3>(key))});
    }
    for (const auto& [key, leaf] : after) {
        const bool newIcon = std::get<0>(key).empty() && std::get<1>(key) == kIconType && newIcons.count(std::get<3>(key));
        if (!before.count(key) && !newIcon && !IsGroup(key, group)) return "a resource was added";
        // Sharing a number with another group would change that group's picture too.
        if (newIcon && keptIcons.count(std::get<3>(key))) return "a new icon took another group's number";
    }
    // The sizes are compared first, because the subtractions below would wrap round for an overlay
    // longer than either file.
    if (overlay > written.size() || overlay > original.size() ||
        std::memcmp(written.data() + written.size() - overlay, original.data() + original.size() - overlay, overlay) != 0)
        return "the overlay differs";
    return std::string();
}
