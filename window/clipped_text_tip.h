// window/clipped_text_tip.h - a tooltip that shows a text whole where its
// control shows it clipped: a long mask file name, a list title wider than
// the list.
#pragma once

#include <windows.h>

#include <string>

// Gives the dialog's controls `ids` (text controls and list boxes) such a
// tooltip: a list box's tip is the title of the row under the pointer. False
// when the system could not make it: the controls then only show what fits.
bool AddClippedTextTips(HWND dialog, const int* ids, size_t count);

// Answers the tooltip's question for its text (WM_NOTIFY, TTN_GETDISPINFOW);
// false for any other notification.
bool AnswerClippedTextTip(const NMHDR* header);

// The text the tip of `control` shows with the pointer at `point` (client
// coordinates): the whole text where it is clipped, else nothing.
std::wstring ClippedTextAt(HWND control, POINT point);
