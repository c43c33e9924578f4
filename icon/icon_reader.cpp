// icon/icon_reader.cpp - the icon and cursor file's header and directory;
// each entry is decoded by the entry decoder. Counts, offsets and sizes are
// checked against the file's length in 64 bits before they are used; entries
// may overlap, share bytes or lie in any order.
#include "icon/icon_reader.h"

#include "icon/entry_decoder.h"

namespace {

constexpr uint64_t kHeaderSize = 6;
constexpr uint64_t kRecordSize = 16;
constexpr uint16_t kIconType = 1;
constexpr uint16_t kCursorType = 2;

uint16_t Read16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Read32(const unsigned char* p)
{
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

ICONERROR ReadEntries(const unsigned char* bytes, size_t size, ICONENTRIES& icon)
{
    if (!bytes || size < kHeaderSize || Read16(bytes) != 0) return ICONERR_NOT_AN_ICON;
    const uint16_t type = Read16(bytes + 2);
    if (type != kIconType && type != kCursorType) return ICONERR_NOT_AN_ICON;
    const uint32_t count = Read16(bytes + 4);
    if (count == 0) return ICONERR_NO_ENTRIES;
    // Checked before anything is made for the entries: a large count in a small file costs nothing.
    if (kHeaderSize + kRecordSize * count > size) return ICONERR_TRUNCATED_DIRECTORY;
    if (count > kMaxIconEntries) return ICONERR_TOO_MANY_ENTRIES;

    ENTRYBUDGET budget = MakeEntryBudget();
    for (uint32_t i = 0; i < count; ++i) {
        const unsigned char* r = bytes + kHeaderSize + kRecordSize * i;
        const ENTRYRECORD record = {r[0], r[1], r[2], r[3], Read16(r + 4), Read16(r + 6)};
        const uint64_t length = Read32(r + 8), offset = Read32(r + 12);
        if (offset > size || length > size - offset) {
            if (icon.refused++ == 0) icon.error = ICONERR_ENTRY_OUTSIDE_FILE;
            continue;
        }
        const ICONERROR error = AddIconEntry(icon, record, type == kCursorType, bytes + offset,
                                             static_cast<uint32_t>(length), budget);
        if (error != ICONERR_NONE) return error;
    }
    return ICONERR_NONE;
}

}  // namespace

BOOL ReadIconBytes(const unsigned char* bytes, size_t size, ICONENTRIES& icon)
{
    ClearIconEntries(icon);
    return FinishIconRead(icon, ReadEntries(bytes, size, icon));
}
