// app/list_commands.h - the image list's operations as the dialog runs them:
// each changes the list and keeps list box 101 in step; the dialog refreshes
// its other controls afterwards. They throw std::bad_alloc when memory runs
// out; the dialog reports it.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "model/list_item.h"

#include "icon/icon_reader.h"

// Append a new item for an image read from a BMP or a PNG file and select it.
// The item takes the bitmap over, also when the add fails. A PNG item keeps
// the `size` bytes the image was decoded from (none when they can't be copied).
void AddBitmapItem(HWND dialog, LPCWSTR path, HBITMAP image);
void AddPngItem(HWND dialog, LPCWSTR path, HBITMAP image, const unsigned char* png, size_t size);

// Appends an item for each entry of an icon, a cursor or a program's icon
// group, in order, titled "<file title> (W × H, N 位)" or "(W × H, PNG)", and
// selects the last. The items take the entries' images and bytes over.
void AddEntryItems(HWND dialog, LPCWSTR path, ICONENTRIES& icon);

// Inserts the items before position `index`, in their order, and selects
// nothing new. The list owns their bitmaps once it returns; when it throws,
// the list and the list box are as they were and the items stay the caller's.
void InsertItems(HWND dialog, size_t index, std::vector<LISTITEM>& items);

void DeleteSelectedItem(HWND dialog);
void MoveItemUp(HWND dialog);
void MoveItemDown(HWND dialog);
void ClearImageList(HWND dialog);

// Index of the item selected in list box 101, or -1 when none is selected.
int GetSelectedItemIndex(HWND dialog);

// The name of a file as the user's system shows it, without its folder.
std::wstring GetDisplayTitle(LPCWSTR path);
