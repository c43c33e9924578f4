// app/main.cpp - the entry point and the message loop.
#include <windows.h>

#include "app/app_state.h"
#include "app/command_line_args.h"
#include "app/command_line_run.h"
#include "app/main_dialog.h"
#include "app/resources/resource.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int showCommand)
{
    appInstance = instance;
    // --output, --list and --help do the command line's work, as Pictavor.com does.
    const std::vector<std::wstring> arguments = GetCommandLineFiles(GetCommandLineW());
    if (IsCommandLineRequest(arguments)) return RunCommandLineFromWindowProgram(arguments);

    HWND dialog = CreateDialogParamW(instance, MAKEINTRESOURCEW(IDD_MAIN), nullptr, MainDialogProc,
                                     reinterpret_cast<LPARAM>(GetCommandLineW()));
    if (!dialog) return 1;

    HACCEL accelerators = LoadAcceleratorsW(instance, MAKEINTRESOURCEW(IDR_ACCELERATORS));
    if (!accelerators) return 2;

    ShowWindow(dialog, showCommand);
    UpdateWindow(dialog);

    // The accelerator comes first, so Delete works wherever the focus is in the dialog.
    MSG message = {};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (TranslateAcceleratorW(dialog, accelerators, &message)) continue;
        if (IsWindow(dialog) && IsDialogMessageW(dialog, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}
