// window/error_boxes.cpp
#include "window/error_boxes.h"

#include <string>

#include "document/error_text.h"
#include "document/resource_text.h"
#include "window/modal_services.h"

void ShowStringBox(HWND owner, UINT id)
{
    const std::wstring text = LoadResourceText(id);
    ShowMessageBox(owner, text.c_str(), nullptr, MB_ICONERROR | MB_OK);
}

void ShowLastError(HWND owner)
{
    const DWORD error = GetLastError();
    if (error == 0) return;
    ShowMessageBox(owner, LastErrorText(error).c_str(), nullptr, MB_ICONERROR);
}
