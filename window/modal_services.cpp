// window/modal_services.cpp
#include "window/modal_services.h"

namespace {

// Sends the program's modal calls through whichever table `current` points at: this one of real
// Win32 functions until SetModalServices names another. The wrappers pass arguments and results on
// unchanged. Entries here must keep the field order of MODALSERVICES.
const MODALSERVICES systemServices = {
    MessageBoxW, GetOpenFileNameW, GetSaveFileNameW, ChooseColorW, CommDlgExtendedError, DialogBoxParamW,
};

const MODALSERVICES* current = &systemServices;

}  // namespace

const MODALSERVICES* SetModalServices(const MODALSERVICES* services)
{
    const MODALSERVICES* previous = current;
    // Only the pointer is kept, so a replacement table must stay alive while it is current.
    current = services ? services : &systemServices;
    return previous;
}

int ShowMessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type)
{
    return current->messageBox(owner, text, caption, type);
}

BOOL ShowOpenDialog(LPOPENFILENAMEW ofn) { return current->getOpenFileName(ofn); }
BOOL ShowSaveDialog(LPOPENFILENAMEW ofn) { return current->getSaveFileName(ofn); }
BOOL ShowColorDialog(LPCHOOSECOLORW cc) { return current->chooseColor(cc); }
DWORD GetCommonDialogError() { return current->commDlgExtendedError(); }
INT_PTR ShowDialogBox(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC procedure, LPARAM param)
{
    return current->dialogBoxParam(instance, name, owner, procedure, param);
}
