// window/list_extent.cpp
#include "window/list_extent.h"

#include <string>

#include "model/win32_holders.h"

void FitListExtent(HWND list)
{
    const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    if (count == LB_ERR) return;
    ScopedWindowDC dc(list);
    if (!dc.dc) return;
    ScopedSelectObject font(dc.dc, reinterpret_cast<HGDIOBJ>(SendMessageW(list, WM_GETFONT, 0, 0)));
    LONG widest = 0;
    std::wstring text;
    for (LRESULT i = 0; i < count; ++i) {
        const LRESULT length = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
        if (length <= 0) continue;
        text.assign(static_cast<size_t>(length) + 1, L'\0');
        SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&text[0]));
        SIZE size = {};
        if (GetTextExtentPoint32W(dc.dc, text.c_str(), static_cast<int>(length), &size) && size.cx > widest)
            widest = size.cx;
    }
    // The list draws its texts a few pixels in from its edge.
    const LONG margin = 2 * GetSystemMetrics(SM_CXEDGE) + 4;
    SendMessageW(list, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(widest ? widest + margin : 0), 0);
}
