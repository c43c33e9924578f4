// icon/icon_builder.cpp
#include "icon/icon_builder.h"

#include "icon/entry_builders.h"
#include "icon/item_transparency.h"

namespace {

using BUILDER = BOOL (*)(BUILTENTRY& entry, const ICONITEM& item, COLORREF customColor);

BOOL ColorKey(BUILTENTRY& e, const ICONITEM& i, COLORREF custom)
{
    const ITEMCOLORKEY key = ItemColorKey(i, custom);
    return BuildColorKeyEntry(e, i.image, key.corner, key.color);
}
BOOL AlphaMask(BUILTENTRY& e, const ICONITEM& i, COLORREF) { return BuildAlphaMaskEntry(e, i.image, i.mask); }
BOOL AlphaChannel(BUILTENTRY& e, const ICONITEM& i, COLORREF) { return BuildAlphaChannelEntry(e, i.image); }
BOOL AlphaPng(BUILTENTRY& e, const ICONITEM& i, COLORREF) { return BuildAlphaPngEntry(e, i.image); }
BOOL Opaque(BUILTENTRY& e, const ICONITEM& i, COLORREF) { return BuildOpaqueEntry(e, i.image); }
BOOL OpaquePng(BUILTENTRY& e, const ICONITEM& i, COLORREF) { return BuildOpaquePngEntry(e, i.image); }
// Bytes kept as they were read, written anew when the item asks.
BOOL Kept(BUILTENTRY& e, const ICONITEM& i, BOOL built)
{
    if (built && (i.flags & ITEM_RECOMPRESS_PNG)) RecompressKeptPng(e);
    return built;
}
BOOL StoredPng(BUILTENTRY& e, const ICONITEM& i, COLORREF) { return Kept(e, i, BuildStoredPngEntry(e, i.image, i.pngData)); }
BOOL KeptEntry(BUILTENTRY& e, const ICONITEM& i, COLORREF) { return Kept(e, i, BuildKeptEntry(e, i.entryData, i.entryRecord)); }

// An item read from an icon entry whose settings are still those it was read with.
bool SettingsAsRead(const ICONITEM& item)
{
    const ITEMSETTINGS& read = item.entrySettings;
    return (item.flags & ITEM_HAS_ENTRY) && !item.mask && item.mode == read.mode && item.corner == read.corner &&
           item.colorIndex == read.colorIndex && (item.flags & ITEM_EMBED_PNG) == read.embedPng;
}

// The builder of a mode; the PNG bits count only where `flagsMatter`.
struct BUILDERROW {
    int32_t mode;
    uint32_t flags;  // the item's ITEM_EMBED_PNG | ITEM_HAS_PNG_DATA bits this row is for
    BUILDER build;
};
constexpr uint32_t kAnyFlags = ~0u;
constexpr uint32_t kSettingsAsRead = ~1u;  // the item keeps its entry and its settings are as read
const BUILDERROW builders[] = {
    {MODE_ALPHA, kSettingsAsRead, KeptEntry},
    {MODE_EDGE, kAnyFlags, ColorKey},
    {MODE_COLOR, kAnyFlags, ColorKey},
    {MODE_ALPHAMASK, kAnyFlags, AlphaMask},
    {MODE_ALPHA, 0, AlphaChannel},
    {MODE_ALPHA, ITEM_HAS_PNG_DATA, AlphaChannel},
    {MODE_ALPHA, ITEM_EMBED_PNG, AlphaPng},
    {MODE_ALPHA, ITEM_EMBED_PNG | ITEM_HAS_PNG_DATA, StoredPng},
    {MODE_OPAQUE, 0, Opaque},
    {MODE_OPAQUE, ITEM_HAS_PNG_DATA, Opaque},
    {MODE_OPAQUE, ITEM_EMBED_PNG, OpaquePng},
    {MODE_OPAQUE, ITEM_EMBED_PNG | ITEM_HAS_PNG_DATA, StoredPng},
};

}  // namespace

BOOL BuildIconEntry(BUILTENTRY& entry, const ICONITEM& item, COLORREF customColor)
{
    const uint32_t pngBits = item.flags & (ITEM_EMBED_PNG | ITEM_HAS_PNG_DATA);
    entry.flags = item.flags;
    entry.kept = false;
    // A cursor's record holds it in 16 bits; the document keeps it inside the image.
    entry.hotspotX = static_cast<uint16_t>(item.hotspotX);
    entry.hotspotY = static_cast<uint16_t>(item.hotspotY);
    for (const BUILDERROW& row : builders) {
        if (row.mode != item.mode) continue;
        const bool applies =
            row.flags == kSettingsAsRead ? SettingsAsRead(item) : row.flags == kAnyFlags || row.flags == pngBits;
        if (applies) return row.build(entry, item, customColor);
    }
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
}

BOOL BuildIconEntries(const std::vector<ICONITEM>& items, COLORREF customColor, std::vector<BUILTENTRY>& entries,
                      size_t* failed)
{
    entries = std::vector<BUILTENTRY>(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        if (BuildIconEntry(entries[i], items[i], customColor)) continue;
        const DWORD error = GetLastError();
        if (failed) *failed = i;
        for (BUILTENTRY& built : entries) ReleaseEntryBits(built);
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}
