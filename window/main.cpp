// window/main.cpp - the entry point and the message loop.
#include <windows.h>

#include "window/app_state.h"

#include "commandline/command_line_args.h"
#include "commandline/command_line_run.h"
#include "resources/resource.h"
#include "window/dialog_document.h"
#include "window/main_dialog.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int showCommand)
{
    appInstance = instance;
    // --output, --list and --help do the command line's work, as Pictavor.com does.
    const std::vector<std::wstring> arguments = GetCommandLineFiles(GetCommandLineW());
    if (IsCommandLineRequest(arguments)) return RunCommandLineFromWindowProgram(arguments);

    ICONDOCUMENT document;
    MAINDIALOGDATA data = {&document, &arguments};
    HWND dialog = CreateDialogParamW(instance, MAKEINTRESOURCEW(IDD_MAIN), nullptr, MainDialogProc,
                                     reinterpret_cast<LPARAM>(&data));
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
