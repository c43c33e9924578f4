// icon/icon_reader.cpp - the icon and cursor file's header and directory;
// each entry is decoded by the entry decoder. Counts, offsets and sizes are
// checked against the file's length in 64 bits before they are used; entries
// may overlap, share bytes or lie in any order.
#include "icon/icon_reader.h"

#include <new>

#include "icon/entry_decoder.h"

namespace {

constexpr uint64_t kHeaderSize = 6;
constexpr uint64_t kRecordSize = 16;
constexpr uint16_t kIconType = 1;
constexpr uint16_t kCursorType = 2;

}  // namespace

ICONERROR ReadIconEntries(BYTESPAN file, ICONENTRIES& icon, ENTRYBUDGET& budget)
{
    ICONDIRECTORY directory;
    const ICONERROR refused = ReadIconDirectory(file, &directory);
    if (refused != ICONERR_NONE) return refused;
    try {
        icon.outcomes.reserve(directory.count);
    } catch (const std::bad_alloc&) {
        return ICONERR_NO_MEMORY;
    }
    for (uint32_t i = 0; i < directory.count; ++i) {
        const ICONFILERECORD r = GetIconFileRecord(directory, i);
        ICONERROR error;
        if (SpanHolds(file.size, r.offset, r.bytes))
            error = AddIconEntry(icon, r.record, directory.cursor, file.bytes + r.offset, r.bytes, budget);
        else
            error = RefuseIconEntry(icon, ICONERR_ENTRY_OUTSIDE_FILE);
        if (error != ICONERR_NONE) return error;
    }
    return ICONERR_NONE;
}

ICONERROR ReadIconDirectory(BYTESPAN file, ICONDIRECTORY* directory)
{
    uint16_t reserved = 0, type = 0, count = 0;
    if (!file.bytes || !ReadU16(file, 0, &reserved) || !ReadU16(file, 2, &type) || !ReadU16(file, 4, &count) ||
        reserved != 0 || (type != kIconType && type != kCursorType))
        return ICONERR_NOT_AN_ICON;
    if (count == 0) return ICONERR_NO_ENTRIES;
    // Checked before anything is made for the entries: a large count in a small file costs nothing.
    if (!SpanHolds(file.size, kHeaderSize, kRecordSize * count)) return ICONERR_TRUNCATED_DIRECTORY;
    if (count > kMaxIconEntries) return ICONERR_TOO_MANY_ENTRIES;
    directory->cursor = type == kCursorType;
    directory->count = count;
    directory->records = file.bytes + kHeaderSize;
    return ICONERR_NONE;
}

ICONFILERECORD GetIconFileRecord(const ICONDIRECTORY& directory, uint32_t index)
{
    const unsigned char* r = directory.records + kRecordSize * index;
    return {{r[0], r[1], r[2], r[3], GetU16(r + 4), GetU16(r + 6)}, GetU32(r + 8), GetU32(r + 12)};
}

BOOL ReadIconBytes(const unsigned char* bytes, size_t size, ICONENTRIES& icon)
{
    ClearIconEntries(icon);
    ENTRYBUDGET budget = MakeEntryBudget();
    return FinishIconRead(icon, ReadIconEntries({bytes, size}, icon, budget));
}
