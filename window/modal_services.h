// window/modal_services.h - the modal Win32 services, behind one table so that
// tests can answer them without a person at the screen.
#pragma once

#include <windows.h>
#include <commdlg.h>

struct MODALSERVICES {
    int(WINAPI* messageBox)(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
    BOOL(WINAPI* getOpenFileName)(LPOPENFILENAMEW ofn);
    BOOL(WINAPI* getSaveFileName)(LPOPENFILENAMEW ofn);
    BOOL(WINAPI* chooseColor)(LPCHOOSECOLORW cc);
    DWORD(WINAPI* commDlgExtendedError)();
    INT_PTR(WINAPI* dialogBoxParam)(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC procedure, LPARAM param);
};

// Replaces the services; null puts the system's own back. Returns the previous table.
const MODALSERVICES* SetModalServices(const MODALSERVICES* services);

int ShowMessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
BOOL ShowOpenDialog(LPOPENFILENAMEW ofn);
BOOL ShowSaveDialog(LPOPENFILENAMEW ofn);
BOOL ShowColorDialog(LPCHOOSECOLORW cc);
DWORD GetCommonDialogError();
// A modal dialog of the program's own, as DialogBoxParamW.
INT_PTR ShowDialogBox(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC procedure, LPARAM param);
