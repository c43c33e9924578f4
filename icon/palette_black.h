// icon/palette_black.h - a pure black colour-table entry for the transparent
// pixels of a palette entry. Windows draws a pixel whose AND bit is set by
// XOR-ing its colour onto the screen: only black leaves the background as it is.
#pragma once

#include <windows.h>

#include <cstdint>

#include "icon/icon_entry.h"

// The colours the image's own table holds at `bitCount` bits: fewer than the
// depth holds only where GDI keeps a short table's count (Windows and Wine
// report every section's table as full, its unused entries black).
uint32_t ImageColorCount(HBITMAP image, int bitCount);

// Gives a palette entry prepared from `image` (height still single) a pure
// black entry for its transparent pixels and sets *index to it:
// - a table that has black keeps it, at the index GDI itself gives black;
// - else black goes into the first slot after the image's `ownColors`;
// - else a full table of 2 or 16 colours is widened to 4 or 8 bits, every
//   index and colour kept, black in the first new slot;
// - else (256 colours) the entry is read again from `image` at 24 bits, and
//   *index means nothing.
// The caller takes the entry's depth from its header afterwards. False with
// the last error set when GDI or memory fails.
BOOL PlaceTransparentBlack(BUILTENTRY& entry, HBITMAP image, uint32_t ownColors, unsigned* index);
