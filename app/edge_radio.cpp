// app/edge_radio.cpp
#include "app/edge_radio.h"

#include "app/app_state.h"
#include "app/resources/resource.h"

// Passes every message to the radio button's former procedure and, after each paint of the button,
// redraws the dialog's corner control at once.
LRESULT CALLBACK EdgeRadioProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_PAINT) return CallWindowProcW(edgeRadioOldProc, window, message, wParam, lParam);

    CallWindowProcW(edgeRadioOldProc, window, message, wParam, lParam);
    HWND corner = GetDlgItem(mainDialog, IDC_CORNER);
    InvalidateRect(corner, nullptr, TRUE);
    UpdateWindow(corner);
    return 0;
}
