// app/modal_services.h - the modal Win32 services, behind one table so that
// tests can answer them without a person at the screen.
#pragma once

#include <windows.h>
#include <commdlg.h>

struct MODALSERVICES {
    int(WINAPI* messageBox)(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
    BOOL(WINAPI* getOpenFileName)(LPOPENFILENAMEA ofn);
    BOOL(WINAPI* getSaveFileName)(LPOPENFILENAMEA ofn);
    BOOL(WINAPI* chooseColor)(LPCHOOSECOLORA cc);
    DWORD(WINAPI* commDlgExtendedError)();
};

// Replaces the services; null puts the system's own back. Returns the previous table.
const MODALSERVICES* SetModalServices(const MODALSERVICES* services);

int ShowMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
BOOL ShowOpenDialog(LPOPENFILENAMEA ofn);
BOOL ShowSaveDialog(LPOPENFILENAMEA ofn);
BOOL ShowColorDialog(LPCHOOSECOLORA cc);
DWORD GetCommonDialogError();
