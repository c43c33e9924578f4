// icon/kept_entry.cpp - an entry read from an icon, written back unchanged.
#include "icon/entry_builders.h"

BOOL BuildKeptEntry(BUILTENTRY& entry, const DataStream& bytes, const ENTRYRECORD& record)
{
    ReleaseEntryBits(entry);
    entry.keptData = bytes;
    entry.keptRecord = record;
    entry.kept = true;
    entry.colorCount = record.colorCount;
    entry.bytesInRes = bytes.size;
    SetLastError(0);
    return TRUE;
}
