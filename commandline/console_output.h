// commandline/console_output.h - the command line's texts on standard output and
// standard error.
#pragma once

#include <windows.h>

#include <string>

// Writes `text` to the standard handle `which` (STD_OUTPUT_HANDLE or
// STD_ERROR_HANDLE): with WriteConsoleW on a console, so that every character
// shows whatever the console's code page; as UTF-8 into a file or a pipe.
// Nothing when the process has no such handle.
void WriteStandardText(DWORD which, const std::wstring& text);
