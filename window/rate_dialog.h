// window/rate_dialog.h - Create's question for an animated cursor: how long
// each frame shows.
#pragma once

#include <windows.h>

#include <cstdint>

// The rate the dialog starts with, in milliseconds.
constexpr uint32_t kDefaultFrameMilliseconds = 100;

// Shows the dialog owned by `owner`, starting at `milliseconds`. IDOK with the
// rate typed (1 ms or more) in `milliseconds`, IDCANCEL, or -1 when the dialog
// couldn't be shown (the last error set).
INT_PTR AskFrameRate(HWND owner, uint32_t& milliseconds);
