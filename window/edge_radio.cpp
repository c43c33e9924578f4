// window/edge_radio.cpp
#include "window/edge_radio.h"

#include "resources/resource.h"
#include "window/app_state.h"

// Hands each message to the button's old procedure; after a paint it also invalidates the corner
// box and updates it at once, before returning.
LRESULT CALLBACK EdgeRadioProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_PAINT) return CallWindowProcW(edgeRadioOldProc, window, message, wParam, lParam);

    CallWindowProcW(edgeRadioOldProc, window, message, wParam, lParam);
    HWND corner = GetDlgItem(mainDialog, IDC_CORNER);
    InvalidateRect(corner, nullptr, TRUE);
    UpdateWindow(corner);
    return 0;
}
