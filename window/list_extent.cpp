// window/list_extent.cpp
#include "window/list_extent.h"

#include <string>

#include "model/win32_holders.h"
#include "window/window_text.h"

// Measures each row in the list's own font and sets the scroll width to the widest, so it must run
// again whenever the rows or the font change.
void FitListExtent(HWND list)
{
    const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    if (count == LB_ERR) return;
    ScopedWindowDC dc(list);
    if (!dc.dc) return;
    ScopedSelectObject font(dc.dc, reinterpret_cast<HGDIOBJ>(SendMessageW(list, WM_GETFONT, 0, 0)));
    LONG widest = 0;
    for (LRESULT i = 0; i < count; ++i) {
        const std::wstring text = ListRowText(list, static_cast<WPARAM>(i));
        SIZE size = {};
        if (!text.empty() && GetTextExtentPoint32W(dc.dc, text.c_str(), static_cast<int>(text.size()), &size) &&
            size.cx > widest)
            widest = size.cx;
    }
    // With a widest text of 200 pixels and an edge of 2, the extent is 200 + 2 * 2 + 4 = 208;
    // without any text it is 0.
    SendMessageW(list, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(widest ? widest + ListTextMargin() : 0), 0);
}

// The list draws its texts a few pixels in from its edge.
int ListTextMargin() { return 2 * GetSystemMetrics(SM_CXEDGE) + 4; }
