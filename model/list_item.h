// model/list_item.h
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "model/data_stream.h"

// Bits of LISTITEM::flags.
enum : uint32_t {
    ITEM_EMBED_PNG = 1u,     // store the image in the icon file as PNG data (modes 111 and 113)
    ITEM_HAS_PNG_DATA = 2u,  // pngData holds the bytes of the PNG file the item was read from
};

// One image of the list with its settings. The record holds its bitmaps by
// handle only: copying or destroying a record never touches a bitmap; the list
// operations delete them at fixed points.
struct LISTITEM {
    std::string title;
    HBITMAP image = nullptr;
    HBITMAP preview = nullptr;
    int32_t mode = 0;        // id of the mode radio button: 108, 109, 110, 111 or 113
    int32_t corner = 0;      // 0 top left, 1 bottom left, 2 top right, 3 bottom right
    int32_t colorIndex = 0;  // row of the transparent colour table, 0-16
    std::string maskTitle;
    HBITMAP mask = nullptr;
    uint32_t flags = 0;
    DataStream pngData;
};

// The image list, in the order of the list box and of the icon file's entries.
extern std::vector<LISTITEM> imageList;
