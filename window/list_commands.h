// window/list_commands.h - the document's list operations as the dialog runs
// them: each changes the document and keeps list box 101 in step; the dialog refreshes
// its other controls afterwards. They throw std::bad_alloc when memory runs
// out; the dialog reports it.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "model/icon_item.h"

// Shows the document's items that were appended behind those the list box
// shows, and selects the last. A list box out of memory takes the items it
// could not show out of the document again and throws std::bad_alloc.
void ShowAppendedItems(HWND dialog);

// Inserts the items before position `index`, in their order, and selects
// nothing new. The list owns their bitmaps once it returns; when it throws,
// the list and the list box are as they were and the items stay the caller's.
void InsertItems(HWND dialog, size_t index, std::vector<ICONITEM>& items);

void DeleteSelectedItem(HWND dialog);
void MoveItemUp(HWND dialog);
void MoveItemDown(HWND dialog);
void ClearImageList(HWND dialog);

// Index of the item selected in list box 101, or -1 when none is selected.
int GetSelectedItemIndex(HWND dialog);
