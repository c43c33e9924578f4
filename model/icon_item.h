// model/icon_item.h - an image of the icon document with its settings.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "model/data_stream.h"

// The side of an item's preview picture, in pixels, where no window says
// otherwise: the main window makes its previews as large as their frame at
// its DPI (ICONDOCUMENT::previewSide), and maps clicks on them back to the image.
constexpr int kPreviewSide = 90;

// Transparency modes. Each is the id of its radio button in the main dialog,
// which checks them against its own ids.
enum : int32_t {
    MODE_EDGE = 108,       // the colour of a corner pixel is transparent
    MODE_COLOR = 109,      // a chosen colour is transparent
    MODE_ALPHAMASK = 110,  // a separate mask image gives the alpha
    MODE_ALPHA = 111,      // the image's own alpha channel (32-bit images)
    MODE_OPAQUE = 113,
};

// Bits of ICONITEM::flags.
enum : uint32_t {
    ITEM_EMBED_PNG = 1u,     // store the image in the icon file as PNG data (modes 111 and 113)
    ITEM_HAS_PNG_DATA = 2u,  // pngData holds the bytes of the PNG file the item was read from
    ITEM_HAS_ENTRY = 4u,     // entryData, entryRecord and entrySettings keep the icon entry it was read from
    ITEM_RECOMPRESS_PNG = 8u,  // PNG bytes kept as read are written anew when that makes them smaller
};

// The first eight bytes of an icon directory record, as an entry read from an
// icon or a program keeps them; size and offset are the writer's.
struct ENTRYRECORD {
    uint8_t width, height;  // 0 is 256
    uint8_t colorCount, reserved;
    uint16_t planes, bitCount;
};

// The settings that decide how an item's entry is built. An item read from an
// icon entry is written back as that entry while its settings equal these and
// it has no mask image.
struct ITEMSETTINGS {
    int32_t mode;
    int32_t corner;
    int32_t colorIndex;
    uint32_t embedPng;  // the item's ITEM_EMBED_PNG bit
};

// What an item's title is made of. Titles are composed from these parts
// (ItemTitle), never taken apart again.
struct ITEMNAME {
    std::wstring fileTitle;  // the file's name as the system shows it
    uint32_t frame = 0;      // an animated cursor's frame, from 1; 0 for none
    bool entry = false;      // read from an entry of an icon or a program, of this size and depth
    int32_t entryWidth = 0, entryHeight = 0, entryBitCount = 0;
    bool entryPng = false;
    std::vector<int32_t> sides;  // made by the sizes command at these sides, the first one first
};

// One image of the list with its settings. The record holds its bitmaps by
// handle only: copying or destroying a record never touches a bitmap; the list
// operations delete them at fixed points.
struct ICONITEM {
    ITEMNAME name;
    std::wstring title;  // composed from `name` when the item is made
    HBITMAP image = nullptr;
    HBITMAP preview = nullptr;  // previewSide x previewSide of its document
    int32_t mode = MODE_EDGE;  // one of the MODE_ values
    int32_t corner = 0;      // 0 top left, 1 bottom left, 2 top right, 3 bottom right
    int32_t colorIndex = 0;  // row of the transparent colour table, 0-16
    std::wstring maskTitle;
    HBITMAP mask = nullptr;
    uint32_t flags = 0;
    DataStream pngData;
    DataStream entryData;  // with ITEM_HAS_ENTRY: the entry's bytes as stored
    ENTRYRECORD entryRecord = {};
    ITEMSETTINGS entrySettings = {};  // the settings the entry was read with
    // The pixel a cursor points with, from the image's top left; an icon ignores it.
    int32_t hotspotX = 0, hotspotY = 0;
};
