// window/app_state.cpp
#include "window/app_state.h"

// Holds two shared handles, null until other code sets them.
HINSTANCE appInstance;
HWND mainDialog;
