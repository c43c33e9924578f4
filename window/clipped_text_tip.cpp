// window/clipped_text_tip.cpp
#include "window/clipped_text_tip.h"

#include <commctrl.h>

#include <string>

#include "model/win32_holders.h"
#include "window/app_state.h"

namespace {

// The text the tooltip shows; it must outlive the notification.
std::wstring tipText;

std::wstring WholeText(HWND control)
{
    const int length = GetWindowTextLengthW(control);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(control, &text[0], length + 1)));
    return text;
}

bool IsClipped(HWND control, const std::wstring& text)
{
    RECT client, need = {0, 0, 0, 0};
    GetClientRect(control, &client);
    ScopedWindowDC dc(control);
    if (!dc.dc) return false;
    ScopedSelectObject font(dc.dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    DrawTextW(dc.dc, text.c_str(), -1, &need, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    return need.right > client.right;
}

}  // namespace

bool AddClippedTextTip(HWND dialog, int id)
{
    INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&classes);
    HWND tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, dialog, nullptr, appInstance,
                               nullptr);
    if (!tip) return false;
    TTTOOLINFOW tool = {};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = dialog;
    tool.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(dialog, id));
    tool.lpszText = LPSTR_TEXTCALLBACKW;
    return SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool)) != FALSE;
}

bool AnswerClippedTextTip(const NMHDR* header)
{
    if (header->code != TTN_GETDISPINFOW) return false;
    auto* info = reinterpret_cast<NMTTDISPINFOW*>(const_cast<NMHDR*>(header));
    HWND control = reinterpret_cast<HWND>(header->idFrom);
    tipText = WholeText(control);
    // A name shown whole needs no tip: an empty text shows none.
    if (!IsClipped(control, tipText)) tipText.clear();
    info->lpszText = &tipText[0];
    info->szText[0] = L'\0';
    info->hinst = nullptr;
    return true;
}
