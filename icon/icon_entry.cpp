// icon/icon_entry.cpp
#include "icon/icon_entry.h"

#include "model/icon_item.h"

// Frees an entry's pixel blocks and tells whether it is written as PNG.
BUILTENTRY::~BUILTENTRY() { ReleaseEntryBits(*this); }

void ReleaseEntryBits(BUILTENTRY& entry)
{
    if (entry.xorBits) HeapFree(GetProcessHeap(), 0, entry.xorBits);
    if (entry.andBits) HeapFree(GetProcessHeap(), 0, entry.andBits);
    // Nulled so that the destructor's later call frees nothing twice.
    entry.xorBits = entry.andBits = nullptr;
}

bool IsPngEntry(const BUILTENTRY& entry) { return (entry.flags & ITEM_EMBED_PNG) && entry.pngData.size > 0; }
