// app/app_state.h - process-wide state of the user interface thread.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

extern HINSTANCE appInstance;
extern HWND mainDialog;
extern WNDPROC edgeRadioOldProc;

// The file names a command line gives after the program's own name, split as
// the system splits every command line: blanks and tabs separate, double
// quotes group and are removed, nothing is expanded.
std::vector<std::wstring> GetCommandLineFiles(LPCWSTR commandLine);
