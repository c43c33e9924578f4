// document/error_text.h - the text of a failure's reason.
#pragma once

#include <windows.h>

#include <string>

// The system's text for `error`; a negated string id gives that string, and
// any other value the code itself.
std::wstring LastErrorText(DWORD error);
