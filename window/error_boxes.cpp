// window/error_boxes.cpp
#include "window/error_boxes.h"

#include <string>

#include "document/error_text.h"
#include "document/file_messages.h"
#include "resources/resource.h"
#include "window/modal_services.h"

void ShowItemError(HWND owner, const std::wstring& title, DWORD error)
{
    const std::wstring text = NamedReasonMessage(IDS_ERR_ITEMFAILED, title, error);
    ShowMessageBox(owner, text.c_str(), nullptr, MB_ICONERROR | MB_OK);
}

void ShowLastError(HWND owner)
{
    const DWORD error = GetLastError();
    if (error == 0) return;
    ShowMessageBox(owner, LastErrorText(error).c_str(), nullptr, MB_ICONERROR);
}
