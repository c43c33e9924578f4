// icon/program_icons.cpp - icon groups of a program loaded with
// LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE: mapped, never
// run, and freed on every path. A group's directory is checked against its
// resource's size before it is used.
#include "icon/program_icons.h"

#include <new>

#include "icon/entry_decoder.h"
#include "model/message_ids.h"
#include "model/win32_holders.h"

namespace {

constexpr DWORD kGroupHeaderSize = 6;
constexpr DWORD kGroupRecordSize = 14;  // GRPICONDIRENTRY: the file's record with a resource number for the offset
constexpr DWORD kBadImage = static_cast<DWORD>(-IDS_ERR_BADIMAGE);
// The resource types in their wide form, whatever the build's character set.
const LPCWSTR kIconType = MAKEINTRESOURCEW(3);        // RT_ICON
const LPCWSTR kGroupIconType = MAKEINTRESOURCEW(14);  // RT_GROUP_ICON

uint16_t Read16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// A file that can't be opened keeps the system's error; anything else the
// loader refuses is not a program the user can take icons from.
HMODULE LoadAsData(LPCWSTR path)
{
    HMODULE module = LoadLibraryExW(path, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (module) return module;
    const DWORD error = GetLastError();
    const bool kept = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
                      error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ||
                      error == ERROR_NOT_ENOUGH_MEMORY || error == ERROR_OUTOFMEMORY;
    SetLastError(kept ? error : kBadImage);
    return nullptr;
}

// A resource's bytes, which stay mapped while the module is loaded.
const unsigned char* FindResourceBytes(HMODULE module, LPCWSTR name, LPCWSTR type, DWORD* size)
{
    HRSRC found = FindResourceW(module, name, type);
    if (!found) return nullptr;
    HGLOBAL loaded = LoadResource(module, found);
    if (!loaded) return nullptr;
    *size = SizeofResource(module, found);
    return static_cast<const unsigned char*>(LockResource(loaded));
}

// The group's directory: header and records inside the resource.
ICONERROR ReadGroupDirectory(HMODULE module, LPCWSTR name, const unsigned char** directory, uint32_t* count)
{
    DWORD size = 0;
    const unsigned char* bytes = FindResourceBytes(module, name, kGroupIconType, &size);
    if (!bytes) return ICONERR_NO_ENTRIES;
    if (size < kGroupHeaderSize || Read16(bytes) != 0 || Read16(bytes + 2) != 1) return ICONERR_NOT_AN_ICON;
    *count = Read16(bytes + 4);
    if (*count == 0) return ICONERR_NO_ENTRIES;
    if (kGroupHeaderSize + static_cast<uint64_t>(kGroupRecordSize) * *count > size) return ICONERR_TRUNCATED_DIRECTORY;
    *directory = bytes;
    return ICONERR_NONE;
}

LPCWSTR GroupName(const ICONGROUP& group)
{
    return group.name.empty() ? MAKEINTRESOURCEW(group.id) : group.name.c_str();
}

struct GROUPLIST {
    std::vector<ICONGROUP>* groups;
    bool outOfMemory;
};

// No exception may cross the system's enumeration: a failure stops it and is kept.
BOOL CALLBACK AddGroupName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR param)
{
    auto* list = reinterpret_cast<GROUPLIST*>(param);
    try {
        ICONGROUP group;
        if (IS_INTRESOURCE(name))
            group.id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name));
        else
            group.name = name;
        list->groups->push_back(std::move(group));
    } catch (const std::bad_alloc&) {
        list->outOfMemory = true;
        return FALSE;
    }
    return TRUE;
}

// The sizes of each group; groups without a sound directory are dropped.
void DescribeGroups(HMODULE module, std::vector<ICONGROUP>& groups)
{
    std::vector<ICONGROUP> sound;
    for (ICONGROUP& group : groups) {
        const unsigned char* directory = nullptr;
        uint32_t count = 0;
        if (ReadGroupDirectory(module, GroupName(group), &directory, &count) != ICONERR_NONE) continue;
        for (uint32_t i = 0; i < count; ++i) {
            const unsigned char* r = directory + kGroupHeaderSize + kGroupRecordSize * i;
            group.sizes.push_back({r[0] ? r[0] : 256, r[1] ? r[1] : 256, Read16(r + 6)});
        }
        sound.push_back(std::move(group));
    }
    groups.swap(sound);
}

}  // namespace

BOOL ListIconGroups(LPCWSTR path, std::vector<ICONGROUP>& groups)
{
    groups.clear();
    ScopedModule module(LoadAsData(path));
    if (!module.module) return FALSE;
    try {
        GROUPLIST list = {&groups, false};
        EnumResourceNamesW(module.module, kGroupIconType, AddGroupName, reinterpret_cast<LONG_PTR>(&list));
        if (list.outOfMemory) throw std::bad_alloc();
        DescribeGroups(module.module, groups);
    } catch (const std::bad_alloc&) {
        groups.clear();
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    if (groups.empty()) {
        SetLastError(kBadImage);
        return FALSE;
    }
    SetLastError(0);
    return TRUE;
}

BOOL ReadIconGroup(LPCWSTR path, const ICONGROUP& group, ICONENTRIES& icon)
{
    ClearIconEntries(icon);
    ScopedModule module(LoadAsData(path));
    if (!module.module) return FALSE;

    const unsigned char* directory = nullptr;
    uint32_t count = 0;
    ICONERROR error = ReadGroupDirectory(module.module, GroupName(group), &directory, &count);
    if (error == ICONERR_NONE && count > kMaxIconEntries) error = ICONERR_TOO_MANY_ENTRIES;
    ENTRYBUDGET budget = MakeEntryBudget();
    for (uint32_t i = 0; error == ICONERR_NONE && i < count; ++i) {
        const unsigned char* r = directory + kGroupHeaderSize + kGroupRecordSize * i;
        const ENTRYRECORD record = {r[0], r[1], r[2], r[3], Read16(r + 4), Read16(r + 6)};
        DWORD size = 0;
        const LPCWSTR name = MAKEINTRESOURCEW(Read16(r + 12));
        const unsigned char* bytes = FindResourceBytes(module.module, name, kIconType, &size);
        if (!bytes) {
            if (icon.refused++ == 0) icon.error = ICONERR_MISSING_RESOURCE;
            continue;
        }
        error = AddIconEntry(icon, record, false, bytes, size, budget);
    }
    return FinishIconRead(icon, error);
}
