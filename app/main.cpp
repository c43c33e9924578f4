// app/main.cpp - the entry point and the message loop.
#include <windows.h>

#include "app/app_state.h"
#include "app/main_dialog.h"
#include "app/resources/resource.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand)
{
    appInstance = instance;
    LoadCornerNames();

    HWND dialog = CreateDialogParamA(instance, MAKEINTRESOURCEA(IDD_MAIN), nullptr, MainDialogProc, 0);
    if (!dialog) return 1;

    HACCEL accelerators = LoadAcceleratorsA(instance, MAKEINTRESOURCEA(IDR_ACCELERATORS));
    if (!accelerators) return 2;

    ShowWindow(dialog, showCommand);
    UpdateWindow(dialog);

    // The accelerator comes first, so Delete works wherever the focus is in the dialog.
    MSG message = {};
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        if (TranslateAcceleratorA(dialog, accelerators, &message)) continue;
        if (IsWindow(dialog) && IsDialogMessageA(dialog, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return static_cast<int>(message.wParam);
}
