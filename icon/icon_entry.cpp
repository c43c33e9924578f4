// icon/icon_entry.cpp
#include "icon/icon_entry.h"

#include "model/list_item.h"

tagMASKEDDIBINFO::~tagMASKEDDIBINFO() { ReleaseEntryBits(*this); }

void ReleaseEntryBits(tagMASKEDDIBINFO& entry)
{
    if (entry.xorBits) HeapFree(GetProcessHeap(), 0, entry.xorBits);
    if (entry.andBits) HeapFree(GetProcessHeap(), 0, entry.andBits);
    entry.xorBits = entry.andBits = nullptr;
}

bool IsPngEntry(const tagMASKEDDIBINFO& entry) { return (entry.flags & ITEM_EMBED_PNG) && entry.pngData.size > 0; }
