// app/app_state.h - process-wide state of the user interface thread.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

extern HINSTANCE appInstance;
extern HWND mainDialog;
extern WNDPROC edgeRadioOldProc;
extern char cornerNames[4][32];

// The file names given on the command line, after the program's own name.
std::vector<std::string> GetCommandLineFiles();

// Loads the four corner names from the string table into cornerNames.
void LoadCornerNames();
