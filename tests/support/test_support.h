// tests/support/test_support.h - helpers shared by the test programs.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "app/modal_services.h"

// A path below the corpora folder, in Windows form.
std::string TestDataPath(const std::string& relative);
std::string LibpngPath(const std::string& relative);
std::string BinaryPath(const std::string& relative);

// Every file in a folder whose name matches the pattern ("*.bmp"), sorted.
std::vector<std::string> ListFiles(const std::string& folder, const std::string& pattern);

// A UTF-8 text converted to the ANSI code page, for comparing with what the program shows.
std::string Ansi(const char* utf8);

std::vector<unsigned char> ReadWholeFile(const std::string& path);
// The whole numbers of a text file in order (the PNG suite's JSON samples).
std::vector<int> JsonNumbers(const std::string& path);
bool WriteWholeFile(const std::string& path, const void* bytes, size_t size);
std::string TempFilePath(const char* name);

// Records the message boxes the program shows and answers them with IDOK.
struct MESSAGEBOXCALL {
    HWND owner;
    std::string text;
    bool hasCaption;
    UINT type;
    HWND focus;         // the keyboard focus when the box was shown
    size_t itemCount;   // items in the image list when the box was shown
};
extern std::vector<MESSAGEBOXCALL> messageBoxCalls;

// How the fake common dialogs answer; empty functions answer "cancelled".
// commonDialogError is what CommDlgExtendedError then reports.
extern std::function<BOOL(LPOPENFILENAMEA)> answerOpenDialog;
extern std::function<BOOL(LPOPENFILENAMEA)> answerSaveDialog;
extern std::function<BOOL(LPCHOOSECOLORA)> answerColorDialog;
extern DWORD commonDialogError;

// Installs the recording services for the life of the object and resets the answers.
struct ScopedFakeModalServices {
    ScopedFakeModalServices();
    ~ScopedFakeModalServices();
    ScopedFakeModalServices(const ScopedFakeModalServices&) = delete;
    ScopedFakeModalServices& operator=(const ScopedFakeModalServices&) = delete;
    const MODALSERVICES* previous;
};

// The system's text for an error code, as the error box shows it.
std::string SystemText(DWORD error);

// How many more GDI objects fit: 1 x 1 bitmaps are made until one fails, then
// freed. Wine keeps no per-process count, so a leak shows as a difference.
size_t GdiCapacity();

// Dispatches every message waiting for this thread.
void PumpMessages();
