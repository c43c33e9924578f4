// window/app_state.h - process-wide state of the user interface thread.
#pragma once

#include <windows.h>

extern HINSTANCE appInstance;
extern HWND mainDialog;
