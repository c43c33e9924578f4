// window/dialog_document.cpp
#include "window/dialog_document.h"

// Keeps a bare pointer in the dialog's own slot, so it must be set before the first read.
void SetDialogData(HWND dialog, MAINDIALOGDATA* data)
{
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(data));
}

MAINDIALOGDATA& DialogData(HWND dialog)
{
    return *reinterpret_cast<MAINDIALOGDATA*>(GetWindowLongPtrW(dialog, DWLP_USER));
}
