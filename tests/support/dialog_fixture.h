// tests/support/dialog_fixture.h - the main dialog made from the real
// resources in the test process, the real program started beside it, and the
// files they are given.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "document/icon_document.h"
#include "support/test_support.h"
#include "window/dialog_document.h"

// Files and folders a test makes, removed again when the object ends; paths of
// any length.
struct TempFiles {
    std::vector<std::wstring> files, folders;
    TempFiles() = default;
    ~TempFiles();
    TempFiles(const TempFiles&) = delete;
    TempFiles& operator=(const TempFiles&) = delete;
    std::wstring Folder(const std::wstring& path);
    std::wstring Write(const std::wstring& path, const std::vector<unsigned char>& bytes);
    std::wstring Copy(const std::wstring& from, const std::wstring& to) { return Write(to, ReadWholeFile(from)); }
    // A file that is removed at the end, whoever writes it.
    std::wstring Later(const std::wstring& path);
};

// A folder more than 300 characters deep, through folders whose names hold
// Chinese characters and an emoji outside the Basic Multilingual Plane.
std::wstring LongFolder(TempFiles& temp);

// A window's text, whole, read in UTF-16 (also from another process's window).
std::wstring WindowText(HWND window);
std::wstring ControlText(HWND dialog, int id);

// The list box's entries, in order.
std::vector<std::wstring> ListEntries(HWND dialog);

class MainDialog : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The document the dialog shows.
    ICONDOCUMENT& Document() { return iconDocument; }
    // Appends an item the way the add operations do, without selecting it.
    ICONITEM& AddItem(const wchar_t* title, int bits, int mode = MODE_OPAQUE, int width = 48, int height = 32);
    void Select(int index);
    int Selection();
    void Command(int id, int code = BN_CLICKED);
    // Gives the command `id`, and runs `act` on the modal dialog of caption
    // `caption` it shows, once that waits for input; `act` ends it (a dialog
    // still open afterwards is cancelled). False when no such dialog showed.
    bool CommandWithDialog(int id, const wchar_t* caption, const std::function<void(HWND)>& act);
    // Drops the files on the dialog, as the shell does.
    void Drop(const std::vector<std::wstring>& files);

    bool Enabled(int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }
    bool Checked(int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
    void Click(int id) { SendDlgItemMessageW(dialog, id, BM_CLICK, 0, 0); }
    LRESULT ComboSelection(int id) { return SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0); }

    ScopedFakeModalServices services;  // no box or dialog ever waits for a person
    ICONDOCUMENT iconDocument;
    MAINDIALOGDATA dialogData = {&iconDocument, nullptr};
    HWND dialog = nullptr;
};

// A program started with a command line; `window` is its first visible window.
// A program still running when the record goes (a test that failed half way)
// is ended, so that it holds no test runner's output open.
struct RUNNING {
    PROCESS_INFORMATION process = {};
    HWND window = nullptr;
    RUNNING() = default;
    ~RUNNING();
    RUNNING(const RUNNING&) = delete;
    RUNNING& operator=(const RUNNING&) = delete;
};

// Starts the program and waits until it shows a window.
bool Start(const std::wstring& commandLine, RUNNING& running);
// Waits for the window `running` shows next, other than `previous`.
HWND WaitForWindow(RUNNING& running, HWND previous);
// Waits up to 120 s for the exit and returns the exit code (0xDEAD when it was killed).
DWORD WaitForExit(RUNNING& running);
