// tests/support/dialog_fixture.cpp
#include "support/dialog_fixture.h"

#include "model/system_path.h"
#include "resources/resource.h"
#include "support/bitmaps.h"
#include "window/app_state.h"
#include "window/main_dialog.h"

// Drives the main dialog inside the test process and the whole program as a process of its own.
// MainDialog sends the dialog the messages that input would cause; since a command that opens a
// modal dialog does not return until that closes, CommandWithDialog leaves its request in
// `pendingDialog` for a timer callback. The process functions look for visible windows by process
// id, and the process ends in WaitForExit or else in the destructor of RUNNING. TempFiles notes
// each path and at the end deletes files first, then folders newest first, because a folder must
// be empty to be removed.
TempFiles::~TempFiles()
{
    for (const std::wstring& f : files) DeleteFileW(SystemPath(f.c_str()).c_str());
    for (auto f = folders.rbegin(); f != folders.rend(); ++f) RemoveDirectoryW(SystemPath(f->c_str()).c_str());
}

std::wstring TempFiles::Folder(const std::wstring& path)
{
    // The \\?\ form at every length: a folder's limit lies below MAX_PATH.
    std::wstring full(GetFullPathNameW(path.c_str(), 0, nullptr, nullptr), L'\0');
    // The first call counts the terminating null and this one does not, so the resize trims it.
    full.resize(GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), &full[0], nullptr));
    CreateDirectoryW((L"\\\\?\\" + full).c_str(), nullptr);
    folders.push_back(path);
    return path;
}

std::wstring TempFiles::Write(const std::wstring& path, const std::vector<unsigned char>& bytes)
{
    // A failed write marks the test as failed but lets it go on; the path is noted either way, so
    // a half-written file is removed too.
    if (!WriteWholeFile(path, bytes.data(), bytes.size())) ADD_FAILURE() << "can't write " << Utf8(path);
    return Later(path);
}

std::wstring TempFiles::Later(const std::wstring& path)
{
    files.push_back(path);
    return path;
}

std::wstring LongFolder(TempFiles& temp)
{
    // The name takes 57 UTF-16 units, the emoji being two of them. With its backslash, five levels
    // add 290, and the temporary path has to supply at least 11 more.
    const std::wstring name = L"图标文件夹🎨" + std::wstring(50, L'图');
    std::wstring folder = temp.Folder(TempFilePath(L"long"));
    for (int i = 0; i < 5; ++i) folder = temp.Folder(folder + L"\\" + name);
    if (folder.size() <= 300) ADD_FAILURE() << "only " << folder.size() << " characters";
    return folder;
}

std::wstring WindowText(HWND window)
{
    // One more for the null that GetWindowTextW writes; the resize below then cuts the text to
    // what was really copied.
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window, &text[0], static_cast<int>(text.size()))));
    return text;
}

std::wstring ControlText(HWND dialog, int id) { return WindowText(GetDlgItem(dialog, id)); }

std::vector<std::wstring> ListEntries(HWND dialog)
{
    // Asked in UTF-16, which also crosses into another process's list box.
    std::vector<std::wstring> entries;
    HWND list = GetDlgItem(dialog, IDC_IMAGELIST);
    // On failure this is LB_ERR, which is -1, so the loop does not run and the list comes back
    // empty.
    const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        std::wstring text(static_cast<size_t>(SendMessageW(list, LB_GETTEXTLEN, i, 0)) + 1, L'\0');
        text.resize(static_cast<size_t>(SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(&text[0]))));
        entries.push_back(text);
    }
    return entries;
}

void MainDialog::SetUp()
{
    appInstance = GetModuleHandleW(nullptr);
    // A modeless dialog, so the test keeps control. WM_INITDIALOG gets `dialogData`, which points
    // to the fixture's own document; both have to outlive the window.
    dialog = CreateDialogParamW(appInstance, MAKEINTRESOURCEW(IDD_MAIN), nullptr, MainDialogProc,
                                reinterpret_cast<LPARAM>(&dialogData));
    ASSERT_NE(dialog, nullptr);
    ShowWindow(dialog, SW_SHOW);
    PumpMessages();
}

void MainDialog::TearDown()
{
    // The window goes before the items, so it can't paint from images already cleared. `dialog` is
    // null when SetUp failed, as TearDown runs even then.
    if (dialog) DestroyWindow(dialog);
    ClearImageItems(iconDocument);
    iconDocument.customColor = RGB(0, 0, 0);
    iconDocument.written.clear();
    dialog = nullptr;
    PumpMessages();
}

ICONITEM& MainDialog::AddItem(const wchar_t* title, int bits, int mode, int width, int height)
{
    ICONITEM item;
    item.title = title;
    item.name.fileTitle = title;
    item.image = MakeSection(width, height, bits);
    item.mode = mode;
    iconDocument.items.push_back(item);
    SendDlgItemMessageW(dialog, IDC_IMAGELIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(title));
    // This refers into `items`, so a later AddItem may make it stale.
    return iconDocument.items.back();
}

void MainDialog::Select(int index)
{
    SendDlgItemMessageW(dialog, IDC_IMAGELIST, LB_SETCURSEL, index, 0);
    // LB_SETCURSEL sends the parent no LBN_SELCHANGE, so the controls have to be brought up to
    // date by hand.
    UpdateControls(dialog);
}

int MainDialog::Selection() { return static_cast<int>(SendDlgItemMessageW(dialog, IDC_IMAGELIST, LB_GETCURSEL, 0, 0)); }

void MainDialog::Command(int id, int code)
{
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

namespace {

// A timer callback gets no pointer of the caller's, so the request lies in a global and only one
// can be pending at a time.
struct PENDINGDIALOG {
    std::wstring caption;
    std::function<void(HWND)> act;
    bool shown;
};
PENDINGDIALOG pendingDialog;

BOOL CALLBACK FindCaption(HWND window, LPARAM found)
{
    if (!IsWindowVisible(window) || WindowText(window) != pendingDialog.caption) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

// The modal loop dispatches the timer once the dialog waits for input.
void CALLBACK ActOnDialog(HWND, UINT, UINT_PTR timer, DWORD)
{
    HWND found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindCaption, reinterpret_cast<LPARAM>(&found));
    // Without a match the timer stays alive and looks again at the next tick. `shown` turns away a
    // tick that was already queued when the timer was killed, should `act` dispatch messages.
    if (!found || pendingDialog.shown) return;
    KillTimer(nullptr, timer);
    pendingDialog.shown = true;
    pendingDialog.act(found);
    // Posted, so that the dialog's own loop handles it after this callback has returned.
    if (IsWindowVisible(found)) PostMessageW(found, WM_COMMAND, IDCANCEL, 0);
}

}  // namespace

bool MainDialog::CommandWithDialog(int id, const wchar_t* caption, const std::function<void(HWND)>& act)
{
    pendingDialog = {caption, act, false};
    const UINT_PTR timer = SetTimer(nullptr, 0, 10, ActOnDialog);
    // Blocks while the modal dialog is open; that dialog's loop is what calls ActOnDialog.
    Command(id);
    // Needed when no dialog came up, since the callback then never stopped the timer.
    KillTimer(nullptr, timer);
    return pendingDialog.shown;
}

void MainDialog::Drop(const std::vector<std::wstring>& files)
{
    SendMessageW(dialog, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(files)), 0);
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
    // Generous: a 32-bit program started through an older emulator (qemu
    // before 8) takes about a minute to show its first window.
    FINDWINDOW find = {running.process.dwProcessId, previous, nullptr};
    // 6000 rounds of 50 ms are five minutes; after that the result is null.
    for (int i = 0; i < 6000 && !find.found; ++i) {
        Sleep(50);
        EnumWindows(FindProcessWindow, reinterpret_cast<LPARAM>(&find));
    }
    return find.found;
}

bool Start(const std::wstring& commandLine, RUNNING& running)
{
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    // CreateProcessW may write into the command line, so it gets a copy of its own.
    std::wstring line = commandLine;
    if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &running.process))
        return false;
    // If no window shows, the handles stay in `running`, whose destructor then ends the process.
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
    // Cleared so that the destructor doesn't end the process or close the handles a second time.
    running.process = {};
    return code;
}

RUNNING::~RUNNING()
{
    // Null when the program never started or WaitForExit has already closed it.
    if (!process.hProcess) return;
    TerminateProcess(process.hProcess, 0xDEAD);
    // TerminateProcess returns before the process is gone, so this waits up to 10 s for it.
    WaitForSingleObject(process.hProcess, 10000);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
}
