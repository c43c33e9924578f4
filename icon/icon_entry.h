// icon/icon_entry.h - one entry of an icon file while it is built: a colour
// image with its AND mask, or PNG data.
#pragma once

#include <windows.h>

#include <cstdint>

#include "model/data_stream.h"
#include "model/icon_item.h"

// The entry owns its pixel blocks (process heap): a builder that fails leaves
// none, and the entry frees what it holds when it goes.
struct BUILTENTRY {
    BITMAP bitmap = {};       // the bitmap the entry was made from; its size goes into the directory
    uint32_t colorCount = 0;  // colour table entries written: 2, 16, 256 or 0
    uint32_t headerSize = 0;  // 40 + 4 x colorCount
    BITMAPINFOHEADER header = {};
    RGBQUAD colorTable[256] = {};  // follows the header: together one BITMAPINFO
    uint32_t xorSize = 0;
    unsigned char* xorBits = nullptr;
    uint32_t andSize = 0;
    unsigned char* andBits = nullptr;
    uint32_t flags = 0;  // the item's flags
    DataStream pngData;
    uint32_t bytesInRes = 0;
    // An entry read from an icon and written back as it was: its record and bytes.
    bool kept = false;
    ENTRYRECORD keptRecord = {};
    DataStream keptData;
    uint16_t hotspotX = 0, hotspotY = 0;  // the item's, for a cursor's record

    BUILTENTRY() = default;
    ~BUILTENTRY();
    BUILTENTRY(const BUILTENTRY&) = delete;
    BUILTENTRY& operator=(const BUILTENTRY&) = delete;
};

// Frees the entry's colour and mask blocks, if held.
void ReleaseEntryBits(BUILTENTRY& entry);

// Written as PNG data: the item asked for PNG and the entry holds some.
bool IsPngEntry(const BUILTENTRY& entry);
