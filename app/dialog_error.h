// app/dialog_error.h - what a failed Open or Save dialog means to the user.
#pragma once

#include <windows.h>

// Reads the common dialog's error after it returned without a file. A cancel
// (error 0) is success: TRUE, nothing set. Otherwise sets the last error the
// user is shown and returns FALSE.
BOOL SetCommonDialogLastError();
