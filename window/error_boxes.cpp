// window/error_boxes.cpp
#include "window/error_boxes.h"

#include "window/modal_services.h"

// Turns a failure or the thread's last error into text for one message box, reading the error
// before other calls can change it.
void ShowFailure(HWND owner, const FAILURE& failure, const std::vector<std::wstring>& batch, UINT type)
{
    ShowMessageBox(owner, FailureText(failure, batch).c_str(), nullptr, type);
}

void ShowLastError(HWND owner)
{
    const DWORD error = GetLastError();
    if (error == 0) return;
    ShowFailure(owner, ReasonFailure(error), {}, MB_ICONERROR);
}
