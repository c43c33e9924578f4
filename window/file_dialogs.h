// window/file_dialogs.h - the program's Open and Save dialogs: one helper asks
// for files, and a failed dialog becomes the error the user is shown.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// One kind of file a dialog lists: its name from the string table and its pattern.
struct FILEFILTER {
    UINT nameId;
    LPCWSTR pattern;
};

// What a file dialog asks for.
struct FILEREQUEST {
    UINT titleId;              // the dialog's title, from the string table
    UINT filterNameId;         // the name of the one kind of file it lists before "all files"
    LPCWSTR pattern;           // that kind's pattern, such as L"*.bmp"
    LPCWSTR defaultExtension;  // added to a typed name without one
    LPCWSTR initialName;       // the file name box at start; null leaves it empty
    DWORD flags;               // OFN_ flags; with OFN_ALLOWMULTISELECT several files may be chosen
    bool save;                 // the Save dialog, else the Open dialog
    const FILEFILTER* moreFilters = nullptr;  // kinds listed after the first, before "all files"
    size_t moreFilterCount = 0;
};

// Shows the dialog and gives the full path of every file chosen, in the
// dialog's order, at any length, and in `filterIndex` (when given) the kind of
// file listed when the user chose: 1 for the first. TRUE with no path when the
// user cancelled; FALSE, with the last error the user is to be shown, when the
// dialog failed.
BOOL AskForFiles(HWND owner, const FILEREQUEST& request, std::vector<std::wstring>& paths,
                 DWORD* filterIndex = nullptr);
