// app/modal_services.cpp
#include "app/modal_services.h"

namespace {

// Routes the modal Win32 calls through the table `current` points to, at first the system's own.
// Each wrapper reads the pointer when called, so a replacement works from the next call on.
const MODALSERVICES systemServices = {
    MessageBoxA, GetOpenFileNameA, GetSaveFileNameA, ChooseColorA, CommDlgExtendedError,
};

const MODALSERVICES* current = &systemServices;

}  // namespace

const MODALSERVICES* SetModalServices(const MODALSERVICES* services)
{
    const MODALSERVICES* previous = current;
    // Only the pointer is kept, so the caller's table must outlive its use.
    current = services ? services : &systemServices;
    return previous;
}

int ShowMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    return current->messageBox(owner, text, caption, type);
}

BOOL ShowOpenDialog(LPOPENFILENAMEA ofn) { return current->getOpenFileName(ofn); }
BOOL ShowSaveDialog(LPOPENFILENAMEA ofn) { return current->getSaveFileName(ofn); }
BOOL ShowColorDialog(LPCHOOSECOLORA cc) { return current->chooseColor(cc); }
DWORD GetCommonDialogError() { return current->commDlgExtendedError(); }
