// icon/item_transparency.cpp
#include "icon/item_transparency.h"

#include "model/colors.h"

ITEMCOLORKEY ItemColorKey(const ICONITEM& item, COLORREF customColor)
{
    if (item.mode == MODE_EDGE) return {item.corner, CLR_INVALID};
    return {-1, GetIndexColor(item.colorIndex, customColor)};
}
