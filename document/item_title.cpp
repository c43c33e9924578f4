// document/item_title.cpp
#include "document/item_title.h"

#include <utility>

#include "document/resource_text.h"
#include "resources/resource.h"

// Composes a title in layers, each wrapping the text so far: the file's title, its frame, its
// entry's size and depth, then the sizes made from it. EntryName fills in the parts, and
// SetItemName stores them beside their title so that the two agree.
std::wstring ItemTitle(const ITEMNAME& name)
{
    std::wstring title = name.frame ? FormatText(IDS_FRAME_NAME, {name.fileTitle, std::to_wstring(name.frame)})
                                    : name.fileTitle;
    // A size made from an entry is named by its file (or frame) and its own size alone.
    if (name.entry && name.sides.empty())
        title = FormatText(name.entryPng ? IDS_ENTRY_TITLE_PNG : IDS_ENTRY_TITLE,
                           {title, std::to_wstring(name.entryWidth), std::to_wstring(name.entryHeight),
                            std::to_wstring(name.entryBitCount)});
    // Sides of 48 turn "app.png" into "app.png (48 × 48)"; a further side wraps that result again.
    for (int32_t side : name.sides)
        title = FormatText(IDS_SIZE_TITLE, {title, std::to_wstring(side), std::to_wstring(side)});
    return title;
}

void SetItemName(ICONITEM& item, ITEMNAME name)
{
    // The title is composed first, because the move empties the name.
    item.title = ItemTitle(name);
    item.name = std::move(name);
}

ITEMNAME EntryName(const std::wstring& fileTitle, const ICONENTRY& entry, uint32_t frame)
{
    ITEMNAME name;
    name.fileTitle = fileTitle;
    name.frame = frame;
    name.entry = true;
    name.entryWidth = entry.width;
    name.entryHeight = entry.height;
    name.entryBitCount = entry.bitCount;
    name.entryPng = entry.png;
    return name;
}
