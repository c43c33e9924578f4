// tests/support/icon_samples.h - icons to read: every kind of entry the
// program writes, and the icons inside Wine's own programs and libraries.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "icon/program_icons.h"
#include "model/icon_item.h"

// A bottom-up DIB section of `bits` bits in a repeating pattern of a few
// colours; `alpha` gives a 32-bit image a varied fourth byte, else it is 0.
// `keyPalette` gives a palette image black at index 0 (with `withBlack`) and
// one colour at two indexes, as colour keys meet them.
HBITMAP MakePatternImage(int width, int height, int bits, bool withBlack = true, bool alpha = true,
                         bool keyPalette = false);

// Items whose bitmaps are deleted with the list.
struct SAMPLEITEMS {
    std::vector<ICONITEM> list;
    SAMPLEITEMS() = default;
    ~SAMPLEITEMS();
    SAMPLEITEMS(const SAMPLEITEMS&) = delete;
    SAMPLEITEMS& operator=(const SAMPLEITEMS&) = delete;
    ICONITEM& Add(HBITMAP image, int mode, uint32_t flags = 0);
};

// Every mode and entry kind the program writes: each depth in the colour-key
// and opaque modes, masks, alpha channels, PNG entries encoded and stored,
// sizes from 1 to 256.
void AddEveryKindOfItem(SAMPLEITEMS& items);

// The icon file the items make, written by the program's own writer; empty on failure.
std::vector<unsigned char> WriteItemsAsIcon(const std::vector<ICONITEM>& items);

// Wine's own programs and libraries with icons, as Windows paths.
std::vector<std::wstring> WineProgramPaths();

// A program's icon groups, and one group's entries, from its file read whole.
BOOL ListIconGroupsOfFile(const std::wstring& path, std::vector<ICONGROUP>& groups);
BOOL ReadIconGroupOfFile(const std::wstring& path, const ICONGROUP& group, ICONENTRIES& icon);


// A copy of some bytes that ends where an inaccessible page begins, so that a
// reader reading one byte past them faults at once instead of reading on.
struct GUARDEDBYTES {
    unsigned char* region = nullptr;
    size_t capacity = 0;  // bytes before the guard page

    explicit GUARDEDBYTES(size_t largest);
    ~GUARDEDBYTES();
    GUARDEDBYTES(const GUARDEDBYTES&) = delete;
    GUARDEDBYTES& operator=(const GUARDEDBYTES&) = delete;
    // Copies the bytes (at most `capacity`) to end at the guard page and returns where they begin.
    const unsigned char* Place(const std::vector<unsigned char>& bytes);
};
