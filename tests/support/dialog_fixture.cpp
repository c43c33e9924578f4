// tests/support/dialog_fixture.cpp
#include "support/dialog_fixture.h"

#include "app/app_state.h"
#include "app/main_dialog.h"
#include "app/resources/resource.h"
#include "support/bitmaps.h"

std::string ControlText(HWND dialog, int id)
{
    char text[1024] = "";
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

std::vector<std::string> ListEntries(HWND dialog)
{
    // Asked in UTF-16, which also crosses into another process's list box.
    std::vector<std::string> entries;
    HWND list = GetDlgItem(dialog, IDC_IMAGELIST);
    const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        std::wstring text(static_cast<size_t>(SendMessageW(list, LB_GETTEXTLEN, i, 0)) + 1, L'\0');
        SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(&text[0]));
        char ansi[2048] = "";
        WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, ansi, sizeof ansi, nullptr, nullptr);
        entries.push_back(ansi);
    }
    return entries;
}

void MainDialog::SetUp()
{
    appInstance = GetModuleHandleA(nullptr);
    LoadCornerNames();
    dialog = CreateDialogParamA(appInstance, MAKEINTRESOURCEA(IDD_MAIN), nullptr, MainDialogProc, 0);
    ASSERT_NE(dialog, nullptr);
    ShowWindow(dialog, SW_SHOW);
    PumpMessages();
}

void MainDialog::TearDown()
{
    ClearImageItems();
    if (dialog) DestroyWindow(dialog);
    dialog = nullptr;
    PumpMessages();
}

LISTITEM& MainDialog::AddItem(const char* title, int bits, int mode, int width, int height)
{
    LISTITEM item;
    item.title = title;
    item.image = MakeSection(width, height, bits);
    item.mode = mode;
    imageList.push_back(item);
    SendDlgItemMessageA(dialog, IDC_IMAGELIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(title));
    return imageList.back();
}

void MainDialog::Select(int index)
{
    SendDlgItemMessageA(dialog, IDC_IMAGELIST, LB_SETCURSEL, index, 0);
    UpdateControls(dialog);
}

int MainDialog::Selection() { return static_cast<int>(SendDlgItemMessageA(dialog, IDC_IMAGELIST, LB_GETCURSEL, 0, 0)); }

void MainDialog::Command(int id, int code)
{
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

namespace {

struct FINDWINDOW {
    DWORD pid;
    HWND previous;
    HWND found;
};

BOOL CALLBACK FindProcessWindow(HWND window, LPARAM context)
{
    auto* find = reinterpret_cast<FINDWINDOW*>(context);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid != find->pid || !IsWindowVisible(window) || window == find->previous) return TRUE;
    find->found = window;
    return FALSE;
}

}  // namespace

HWND WaitForWindow(RUNNING& running, HWND previous)
{
    // Generous: a 32-bit program started through an emulator takes about a
    // minute to show its first window.
    FINDWINDOW find = {running.process.dwProcessId, previous, nullptr};
    for (int i = 0; i < 6000 && !find.found; ++i) {
        Sleep(50);
        EnumWindows(FindProcessWindow, reinterpret_cast<LPARAM>(&find));
    }
    return find.found;
}

bool Start(const std::string& commandLine, RUNNING& running)
{
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    std::string line = commandLine;
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &running.process))
        return false;
    running.window = WaitForWindow(running, nullptr);
    return running.window != nullptr;
}

DWORD WaitForExit(RUNNING& running)
{
    DWORD code = 0xDEAD;
    if (!running.process.hProcess) return code;
    if (WaitForSingleObject(running.process.hProcess, 120000) == WAIT_OBJECT_0)
        GetExitCodeProcess(running.process.hProcess, &code);
    else
        TerminateProcess(running.process.hProcess, 0xDEAD);
    CloseHandle(running.process.hProcess);
    CloseHandle(running.process.hThread);
    running.process = {};
    return code;
}

RUNNING::~RUNNING()
{
    if (!process.hProcess) return;
    TerminateProcess(process.hProcess, 0xDEAD);
    WaitForSingleObject(process.hProcess, 10000);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
}
