// window/hotspot_dialog.h - the dialog "设置热点": the item enlarged with a
// cross on its hot spot, moved by a click, a drag, the arrow keys or the two
// numbers X and Y.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

// In: the item as its entry looks (ReadItemLook's pixels) and its hot spot.
// Out: the hot spot chosen, inside the image.
struct HOTSPOTCHOICE {
    const std::vector<uint32_t>* pixels = nullptr;  // rows from the top, 0xAARRGGBB, straight alpha
    int width = 0, height = 0;
    int32_t x = 0, y = 0;
};

// Shows the dialog owned by `owner`. IDOK with the choice filled in, IDCANCEL,
// or -1 when the dialog couldn't be shown (the last error set).
INT_PTR ChooseHotspot(HWND owner, HOTSPOTCHOICE& choice);

// Where the picture control shows an image of imageWidth x imageHeight in a
// client area of width x height: enlarged by a whole factor when it fits,
// else shrunk to fit, centred.
RECT HotspotImageRect(int imageWidth, int imageHeight, int width, int height);
