// icon/icon_builder.h - from the list's items to icon entries.
#pragma once

#include <windows.h>

#include <vector>

#include "icon/icon_entry.h"
#include "model/icon_item.h"

// The entry of one item, by the builder its mode and flags choose;
// `customColor` is the colour of row 16 for an item in mode 109. The item is
// not changed. FALSE with the last error set on failure.
BOOL BuildIconEntry(BUILTENTRY& entry, const ICONITEM& item, COLORREF customColor);

// One entry per item, in list order, into a vector sized here. Stops at the
// first item that fails; the entries built so far are released and its
// error is kept, and its index put in `failed` when given.
BOOL BuildIconEntries(const std::vector<ICONITEM>& items, COLORREF customColor, std::vector<BUILTENTRY>& entries,
                      size_t* failed = nullptr);
