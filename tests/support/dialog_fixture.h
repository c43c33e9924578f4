// tests/support/dialog_fixture.h - the main dialog made from the real
// resources in the test process, and the real program started beside it.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "model/image_list.h"
#include "support/test_support.h"

std::string ControlText(HWND dialog, int id);

// The list box's entries, in order.
std::vector<std::string> ListEntries(HWND dialog);

class MainDialog : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Appends an item the way the add operations do, without selecting it.
    LISTITEM& AddItem(const char* title, int bits, int mode = MODE_OPAQUE, int width = 48, int height = 32);
    void Select(int index);
    int Selection();
    void Command(int id, int code = BN_CLICKED);

    bool Enabled(int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }
    bool Checked(int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
    void Click(int id) { SendDlgItemMessageA(dialog, id, BM_CLICK, 0, 0); }
    LRESULT ComboSelection(int id) { return SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0); }

    ScopedFakeModalServices services;  // no box or dialog ever waits for a person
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
bool Start(const std::string& commandLine, RUNNING& running);
// Waits for the window `running` shows next, other than `previous`.
HWND WaitForWindow(RUNNING& running, HWND previous);
// Waits up to 120 s for the exit and returns the exit code (0xDEAD when it was killed).
DWORD WaitForExit(RUNNING& running);
