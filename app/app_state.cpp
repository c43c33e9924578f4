// app/app_state.cpp
#include "app/app_state.h"

#include <cstdlib>

#include "app/resources/resource.h"

HINSTANCE appInstance;
HWND mainDialog;
WNDPROC edgeRadioOldProc;
char cornerNames[4][32];

std::vector<std::string> GetCommandLineFiles()
{
    // The C run time has already split the command line: blanks and tabs
    // separate, double quotes group and are removed, nothing is expanded.
    std::vector<std::string> files;
    for (int i = 1; i < __argc; ++i) files.emplace_back(__argv[i]);
    return files;
}

void LoadCornerNames()
{
    for (int i = 0; i < 4; ++i)
        LoadStringA(appInstance, IDS_CORNER_TOPLEFT + i, cornerNames[i], sizeof cornerNames[i]);
}
