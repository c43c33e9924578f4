// window/clipped_text_tip.cpp
#include "window/clipped_text_tip.h"

#include <commctrl.h>

#include <string>

#include "model/win32_holders.h"
#include "window/app_state.h"
#include "window/list_extent.h"
#include "window/window_text.h"

namespace {

// The text the tooltip shows; it must outlive the notification.
std::wstring tipText;

bool IsListBox(HWND control)
{
    wchar_t kind[16] = L"";
    GetClassNameW(control, kind, 16);
    return lstrcmpiW(kind, L"ListBox") == 0;
}

int TextWidth(HWND control, const std::wstring& text)
{
    RECT need = {0, 0, 0, 0};
    ScopedWindowDC dc(control);
    if (!dc.dc) return 0;
    ScopedSelectObject font(dc.dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    DrawTextW(dc.dc, text.c_str(), -1, &need, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    return need.right;
}

// A list's tip follows the row under the pointer: a move to another row takes
// the shown tip away, and the next one asks for that row's title.
LRESULT CALLBACK ListTipProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR tip)
{
    if (message == WM_MOUSEMOVE) {
        const LRESULT row = SendMessageW(list, LB_ITEMFROMPOINT, 0, lParam);
        auto last = reinterpret_cast<LRESULT>(GetPropW(list, L"PictavorTipRow"));
        if (row != last) {
            SetPropW(list, L"PictavorTipRow", reinterpret_cast<HANDLE>(row));
            SendMessageW(reinterpret_cast<HWND>(tip), TTM_POP, 0, 0);
        }
    } else if (message == WM_NCDESTROY) {
        RemovePropW(list, L"PictavorTipRow");
        RemoveWindowSubclass(list, ListTipProc, 0);
    }
    return DefSubclassProc(list, message, wParam, lParam);
}

}  // namespace

std::wstring ClippedTextAt(HWND control, POINT point)
{
    RECT client;
    GetClientRect(control, &client);
    if (!IsListBox(control)) {
        const std::wstring text = WindowString(control);
        return TextWidth(control, text) > client.right ? text : std::wstring();
    }
    const LRESULT at = SendMessageW(control, LB_ITEMFROMPOINT, 0, MAKELPARAM(point.x, point.y));
    if (HIWORD(at) != 0) return std::wstring();  // below the last row
    const std::wstring text = ListRowText(control, LOWORD(at));
    if (text.empty()) return text;
    // Scrolled sideways, its start is hidden; else its end may be.
    const bool clipped = GetScrollPos(control, SB_HORZ) > 0 || TextWidth(control, text) + ListTextMargin() > client.right;
    return clipped ? text : std::wstring();
}

bool AddClippedTextTips(HWND dialog, const int* ids, size_t count)
{
    INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&classes);
    HWND tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, dialog, nullptr, appInstance,
                               nullptr);
    if (!tip) return false;
    // A title can be longer than the screen is wide: the tip wraps it.
    SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, GetSystemMetrics(SM_CXSCREEN) / 2);
    bool added = true;
    for (size_t i = 0; i < count; ++i) {
        HWND control = GetDlgItem(dialog, ids[i]);
        TTTOOLINFOW tool = {};
        tool.cbSize = sizeof tool;
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = dialog;
        tool.uId = reinterpret_cast<UINT_PTR>(control);
        tool.lpszText = LPSTR_TEXTCALLBACKW;
        added = SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool)) != FALSE && added;
        if (IsListBox(control))
            SetWindowSubclass(control, ListTipProc, 0, reinterpret_cast<DWORD_PTR>(tip));
    }
    return added;
}

bool AnswerClippedTextTip(const NMHDR* header)
{
    if (header->code != TTN_GETDISPINFOW) return false;
    auto* info = reinterpret_cast<NMTTDISPINFOW*>(const_cast<NMHDR*>(header));
    HWND control = reinterpret_cast<HWND>(header->idFrom);
    POINT point;
    GetCursorPos(&point);
    ScreenToClient(control, &point);
    // An empty text shows no tip: a text shown whole needs none.
    tipText = ClippedTextAt(control, point);
    info->lpszText = &tipText[0];
    info->szText[0] = L'\0';
    info->hinst = nullptr;
    return true;
}
