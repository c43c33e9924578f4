// icon/program_icons.cpp - icon groups of a program's bytes, found by our own
// reader of its resources: a program the system would not load (another
// machine's, or at a path it refuses) gives its icons all the same. A group's
// directory is checked against its resource's size before it is used.
#include "icon/program_icons.h"

#include <new>

#include "icon/entry_decoder.h"
#include "icon/pe_resources.h"
#include "model/message_ids.h"

namespace {

constexpr DWORD kGroupHeaderSize = 6;
constexpr DWORD kGroupRecordSize = 14;  // GRPICONDIRENTRY: the file's record with a resource number for the offset
constexpr DWORD kBadImage = static_cast<DWORD>(-IDS_ERR_BADIMAGE);
constexpr uint16_t kIconType = 3;        // RT_ICON
constexpr uint16_t kGroupIconType = 14;  // RT_GROUP_ICON

// The group's directory: header and records inside the resource.
ICONERROR ReadGroupDirectory(BYTESPAN group, uint32_t* count)
{
    uint16_t reserved = 0, type = 0, records = 0;
    if (!ReadU16(group, 0, &reserved) || !ReadU16(group, 2, &type) || !ReadU16(group, 4, &records) ||
        reserved != 0 || type != 1)
        return ICONERR_NOT_AN_ICON;
    *count = records;
    if (*count == 0) return ICONERR_NO_ENTRIES;
    if (!SpanHolds(group.size, kGroupHeaderSize, uint64_t{kGroupRecordSize} * *count)) return ICONERR_TRUNCATED_DIRECTORY;
    return ICONERR_NONE;
}

const unsigned char* GroupRecord(BYTESPAN group, uint32_t index)
{
    return group.bytes + kGroupHeaderSize + size_t{kGroupRecordSize} * index;
}

}  // namespace

BOOL ListIconGroups(const unsigned char* bytes, size_t size, std::vector<ICONGROUP>& groups)
{
    groups.clear();
    bool noGroups = false;
    try {
        PERESOURCES program;
        std::vector<PERESOURCE> resources;
        if (OpenPeResources({bytes, size}, program)) {
            ListPeResources(program, kGroupIconType, resources);
            // A program whose tree holds no icon group is told as such, not as damage.
            noGroups = PeResourceTypeAbsent(program, kGroupIconType);
        }
        for (const PERESOURCE& resource : resources) {
            uint32_t count = 0;
            if (ReadGroupDirectory(resource.data, &count) != ICONERR_NONE) continue;
            ICONGROUP group;
            group.name = resource.name.name;
            group.id = resource.name.id;
            for (uint32_t i = 0; i < count; ++i) {
                const unsigned char* r = GroupRecord(resource.data, i);
                group.sizes.push_back({r[0] ? r[0] : 256, r[1] ? r[1] : 256, GetU16(r + 6)});
            }
            groups.push_back(std::move(group));
        }
    } catch (const std::bad_alloc&) {
        groups.clear();
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    if (groups.empty()) {
        SetLastError(noGroups ? static_cast<DWORD>(-IDS_ERR_NOICONS) : kBadImage);
        return FALSE;
    }
    SetLastError(0);
    return TRUE;
}

BOOL ReadIconGroup(const unsigned char* bytes, size_t size, const ICONGROUP& group, ICONENTRIES& icon)
{
    ClearIconEntries(icon);
    PERESOURCES program;
    BYTESPAN directory = {nullptr, 0};
    try {
        if (!OpenPeResources({bytes, size}, program)) {
            SetLastError(kBadImage);
            return FALSE;
        }
        RESOURCENAME name;
        name.name = group.name;
        name.id = group.id;
        if (!FindPeResource(program, kGroupIconType, name, &directory)) return FinishIconRead(icon, ICONERR_NO_ENTRIES);
    } catch (const std::bad_alloc&) {
        return FinishIconRead(icon, ICONERR_NO_MEMORY);
    }
    uint32_t count = 0;
    ICONERROR error = ReadGroupDirectory(directory, &count);
    if (error == ICONERR_NONE && count > kMaxIconEntries) error = ICONERR_TOO_MANY_ENTRIES;
    ENTRYBUDGET budget = MakeEntryBudget();
    for (uint32_t i = 0; error == ICONERR_NONE && i < count; ++i) {
        const unsigned char* r = GroupRecord(directory, i);
        const ENTRYRECORD record = {r[0], r[1], r[2], r[3], GetU16(r + 4), GetU16(r + 6)};
        RESOURCENAME entryName;
        entryName.id = GetU16(r + 12);
        BYTESPAN entry = {nullptr, 0};
        if (!FindPeResource(program, kIconType, entryName, &entry)) {
            if (icon.refused++ == 0) icon.error = ICONERR_MISSING_RESOURCE;
            continue;
        }
        error = AddIconEntry(icon, record, false, entry.bytes, static_cast<uint32_t>(entry.size), budget);
    }
    return FinishIconRead(icon, error);
}
