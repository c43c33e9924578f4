// tests/support/test_support.h - helpers shared by the test programs.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <functional>
#include <string>
#include <vector>

#include "window/modal_services.h"

// A path below the corpora folder, in Windows form.
std::wstring TestDataPath(const std::wstring& relative);
std::wstring LibpngPath(const std::wstring& relative);
std::wstring BinaryPath(const std::wstring& relative);

// Every file in a folder whose name matches the pattern ("*.bmp"), sorted.
std::vector<std::wstring> ListFiles(const std::wstring& folder, const std::wstring& pattern);

std::vector<unsigned char> ReadWholeFile(const std::wstring& path);
// The whole numbers of a text file in order (the PNG suite's JSON samples).
std::vector<int> JsonNumbers(const std::wstring& path);
bool WriteWholeFile(const std::wstring& path, const void* bytes, size_t size);
// A path in the temporary folder, unique to this process.
std::wstring TempFilePath(const std::wstring& name);

// Text converted between UTF-16 and UTF-8, for files and messages.
std::string Utf8(const std::wstring& text);
std::wstring FromUtf8(const std::string& text);

// Records the message boxes the program shows and answers them: with
// answerMessageBox when set, else IDYES to a Yes/No question and IDOK to the rest.
struct MESSAGEBOXCALL {
    HWND owner;
    std::wstring text;
    bool hasCaption;
    UINT type;
    HWND focus;         // the keyboard focus when the box was shown
    size_t itemCount;   // items in the image list when the box was shown
    std::wstring caption;
};
extern std::vector<MESSAGEBOXCALL> messageBoxCalls;
extern std::function<int(const MESSAGEBOXCALL&)> answerMessageBox;

// How the fake common dialogs answer; empty functions answer "cancelled".
// commonDialogError is what CommDlgExtendedError then reports.
extern std::function<BOOL(LPOPENFILENAMEW)> answerOpenDialog;
extern std::function<BOOL(LPOPENFILENAMEW)> answerSaveDialog;
extern std::function<BOOL(LPCHOOSECOLORW)> answerColorDialog;
extern DWORD commonDialogError;

// The program's own modal dialogs (DialogBoxParamW) are made modeless, with the
// real dialog procedure, and handed to answerDialogBox, whose return value is
// the dialog's; without an answer they are not made and answer IDCANCEL. Each
// is recorded by its template id.
extern std::function<INT_PTR(HWND dialog)> answerDialogBox;
extern std::vector<UINT> dialogBoxCalls;

// Installs the recording services for the life of the object and resets the answers.
struct ScopedFakeModalServices {
    ScopedFakeModalServices();
    ~ScopedFakeModalServices();
    ScopedFakeModalServices(const ScopedFakeModalServices&) = delete;
    ScopedFakeModalServices& operator=(const ScopedFakeModalServices&) = delete;
    const MODALSERVICES* previous;
};

// What a file dialog was asked: its title, its filter list as "name|pattern|..."
// and the text its file name box started with.
struct FILEDIALOGCALL {
    OPENFILENAMEW ofn;
    std::wstring title, filter, initial;
};
FILEDIALOGCALL RecordFileDialog(const OPENFILENAMEW* ofn);

// A drop of the files in UTF-16, as the shell makes it (or in the ANSI code
// page, as older programs make it, when `wide` is false).
HDROP MakeDrop(const std::vector<std::wstring>& files, bool wide = true);

// The system's text for an error code, as the error box shows it.
std::wstring SystemText(DWORD error);

// How many more GDI objects fit: 1 x 1 bitmaps are made until one fails, then
// freed. Wine keeps no per-process count, so a leak shows as a difference.
size_t GdiCapacity();

// Dispatches every message waiting for this thread.
void PumpMessages();
