// window/rate_dialog.cpp
#include "window/rate_dialog.h"

#include "resources/resource.h"
#include "window/app_state.h"
#include "window/modal_services.h"

namespace {

// Asks for a frame time and writes it straight into the caller's variable, whose address travels
// as the dialog's parameter and stays in DWLP_USER from WM_INITDIALOG on. OK stores a number above
// 0 and closes; Cancel closes and leaves the variable untouched.
INT_PTR CALLBACK RateDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* milliseconds = reinterpret_cast<uint32_t*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        // Eight digits end at 99999999, which fits a UINT, so typed digits can't overflow when
        // read.
        SendDlgItemMessageW(dialog, IDC_RATE, EM_LIMITTEXT, 8, 0);
        SetDlgItemInt(dialog, IDC_RATE, *reinterpret_cast<uint32_t*>(lParam), FALSE);
        SendDlgItemMessageW(dialog, IDC_RATE, EM_SETSEL, 0, -1);
        return TRUE;
    case WM_COMMAND:
        // Null until WM_INITDIALOG has stored the address; there is nowhere to put a rate before
        // that.
        if (!milliseconds) return FALSE;
        if (LOWORD(wParam) == IDOK) {
            BOOL read = FALSE;
            const UINT typed = GetDlgItemInt(dialog, IDC_RATE, &read, FALSE);
            if (!read || typed == 0) {
                // No rate, or 0: the box keeps the focus until a rate is typed.
                MessageBeep(MB_ICONWARNING);
                HWND box = GetDlgItem(dialog, IDC_RATE);
                // WM_NEXTDLGCTL, unlike SetFocus, also keeps the dialog's default button right.
                SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(box), TRUE);
                SendMessageW(box, EM_SETSEL, 0, -1);
                return TRUE;
            }
            *milliseconds = typed;
            EndDialog(dialog, IDOK);
        } else if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
        }
        return TRUE;
    default: return FALSE;
    }
}

}  // namespace

INT_PTR AskFrameRate(HWND owner, uint32_t& milliseconds)
{
    return ShowDialogBox(appInstance, MAKEINTRESOURCEW(IDD_RATE), owner, RateDialogProc,
                         reinterpret_cast<LPARAM>(&milliseconds));
}
