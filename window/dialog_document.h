// window/dialog_document.h - the document the main dialog shows and changes,
// with what the dialog keeps beside it.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "document/icon_document.h"

// WM_INITDIALOG's lParam of the main dialog. Its caller owns the record and
// the document and keeps both until the dialog is gone.
struct MAINDIALOGDATA {
    ICONDOCUMENT* document;
    const std::vector<std::wstring>* files;  // added at once (the program's command line), or null
    // The 16 custom colours of the system's colour dialog, white at start.
    COLORREF swatches[16] = {
        RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
        RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
        RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
        RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
    };
    HFONT guiFont = nullptr;  // of the list and the combo boxes, for the dialog's DPI (window/dpi.h)
    std::wstring programName = {};  // the dialog's caption as made: its title ends in it
};

// Keeps the record in the dialog's DWLP_USER slot.
void SetDialogData(HWND dialog, MAINDIALOGDATA* data);
MAINDIALOGDATA& DialogData(HWND dialog);

// The dialog's document.
inline ICONDOCUMENT& DialogDocument(HWND dialog) { return *DialogData(dialog).document; }
