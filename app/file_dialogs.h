// app/file_dialogs.h - what the Open and Save dialogs share: their filters,
// and what a failed dialog means to the user.
#pragma once

#include <windows.h>

#include <string>

// The filter list of one kind of file and then all files ("*.*"), each text
// ended by a zero byte and the list by one more.
std::string MakeFileFilter(UINT nameId, const char* pattern);

// Reads the common dialog's error after it returned without a file. A cancel
// (error 0) is success: TRUE, nothing set. Otherwise sets the last error the
// user is shown and returns FALSE.
BOOL SetCommonDialogLastError();
