// document/item_settings.cpp
#include "document/item_settings.h"

#include "document/item_mask.h"
#include "document/item_preview.h"
#include "imaging/png_header.h"
#include "model/colors.h"

// Changes the settings of a document's items and redraws the previews that depend on them, using
// the document's custom colour and preview side. Mode changes go through SetItemMode, so picking a
// corner or a colour also drops the item's mask. The index is used unchecked: callers must pass
// one below the number of items.
void SetDocumentItemMode(ICONDOCUMENT& document, size_t index, int32_t mode)
{
    SetItemMode(document.items[index], mode);
    UpdateItemPreview(document.items[index], document.customColor, document.previewSide);
}

void SetDocumentItemCorner(ICONDOCUMENT& document, size_t index, int32_t corner)
{
    ICONITEM& item = document.items[index];
    SetItemMode(item, MODE_EDGE);
    item.corner = corner;
    UpdateItemPreview(item, document.customColor, document.previewSide);
}

void SetDocumentItemColor(ICONDOCUMENT& document, size_t index, int32_t colorIndex)
{
    ICONITEM& item = document.items[index];
    SetItemMode(item, MODE_COLOR);
    item.colorIndex = colorIndex;
    UpdateItemPreview(item, document.customColor, document.previewSide);
}

void SetDocumentCustomColor(ICONDOCUMENT& document, COLORREF color)
{
    if (color == document.customColor) return;
    document.customColor = color;
    // Other items don't show the custom colour, so their previews stay valid.
    for (ICONITEM& item : document.items)
        if (item.mode == MODE_COLOR && item.colorIndex == kCustomColorIndex) UpdateItemPreview(item, color, document.previewSide);
}

void SetDocumentItemPng(ICONDOCUMENT& document, size_t index, bool png)
{
    ICONITEM& item = document.items[index];
    // In other modes the call does nothing, and a flag set earlier stays, since SetItemMode leaves
    // the flags alone.
    if (item.mode != MODE_ALPHA && item.mode != MODE_OPAQUE) return;
    if (png)
        item.flags |= ITEM_EMBED_PNG;
    else
        item.flags &= ~ITEM_EMBED_PNG;
}

bool KeepsPngBytes(const ICONITEM& item)
{
    if (item.flags & ITEM_HAS_PNG_DATA) return true;
    // An entry may hold a plain bitmap instead, so its first bytes decide.
    return (item.flags & ITEM_HAS_ENTRY) && HasPngSignature(item.entryData.data, item.entryData.size);
}

void SetDocumentItemRecompress(ICONDOCUMENT& document, size_t index, bool recompress)
{
    ICONITEM& item = document.items[index];
    if (recompress)
        item.flags |= ITEM_RECOMPRESS_PNG;
    else
        item.flags &= ~ITEM_RECOMPRESS_PNG;
}

BOOL SetDocumentItemMask(ICONDOCUMENT& document, size_t index, LPCWSTR path, FAILURE* failure)
{
    ICONITEM& item = document.items[index];
    // The item's mode is not changed here; a later SetItemMode to anything but MODE_ALPHAMASK
    // drops this mask again.
    if (!ReadItemMask(item, path, failure)) return FALSE;
    UpdateItemPreview(item, document.customColor, document.previewSide);
    return TRUE;
}

BOOL SetDocumentItemHotspot(ICONDOCUMENT& document, size_t index, int32_t x, int32_t y)
{
    ICONITEM& item = document.items[index];
    BITMAP info = {};
    // A 32 x 32 image takes 0 to 31 on each axis; an image that can't be queried refuses every
    // point.
    if (!GetObjectW(item.image, sizeof info, &info) || x < 0 || y < 0 || x >= info.bmWidth || y >= info.bmHeight)
        return FALSE;
    item.hotspotX = x;
    item.hotspotY = y;
    return TRUE;
}
