// window/clipped_text_tip.h - a tooltip that shows a text control's whole
// text while the control shows it clipped (a long mask file name).
#pragma once

#include <windows.h>

// Gives the dialog's control `id` such a tooltip. False when the system could
// not make it: the control then only shows what fits, as before.
bool AddClippedTextTip(HWND dialog, int id);

// Answers the tooltip's question for its text (WM_NOTIFY, TTN_GETDISPINFOW);
// false for any other notification.
bool AnswerClippedTextTip(const NMHDR* header);
