// document/item_title.h - an item's title, composed from what it is made of:
// "app.png", "app.ico (32 × 32, 8 位)", "busy.ani 第 3 帧 (32 × 32, 32 位)",
// "app.png (48 × 48)".
#pragma once

#include <string>

#include "icon/icon_entries.h"
#include "model/icon_item.h"

// The title the parts make.
std::wstring ItemTitle(const ITEMNAME& name);

// Gives the item its name and the title composed from it.
void SetItemName(ICONITEM& item, ITEMNAME name);

// The name of an item read from an entry of the file titled `fileTitle`
// (of its frame `frame`, from 1, for an animated cursor).
ITEMNAME EntryName(const std::wstring& fileTitle, const ICONENTRY& entry, uint32_t frame = 0);
