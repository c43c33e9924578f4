// app/app_state.cpp
#include "app/app_state.h"

#include <shellapi.h>

#include "model/win32_holders.h"

// Holds the window and instance handles that the user interface code shares, and splits a command
// line into file names.
HINSTANCE appInstance;
HWND mainDialog;
WNDPROC edgeRadioOldProc;

std::vector<std::wstring> GetCommandLineFiles(LPCWSTR commandLine)
{
    std::vector<std::wstring> files;
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(commandLine, &count);
    // The names are copied into `files` before this holder goes out of scope.
    ScopedLocalMemory owned(arguments);
    if (!arguments) return files;
    for (int i = 1; i < count; ++i) files.emplace_back(arguments[i]);
    return files;
}
