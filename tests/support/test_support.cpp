// tests/support/test_support.cpp
#include "support/test_support.h"

#include <shlobj.h>

#include <algorithm>
#include <cstring>
#include <cwchar>

#include "model/system_path.h"
#include "model/win32_holders.h"
#include "window/app_state.h"
#include "window/dialog_document.h"

#ifndef PICTAVOR_TESTDATA
#error "PICTAVOR_TESTDATA must name the corpora folder"
#endif

// Replaces the program's modal windows with scripted answers and supplies the file, text and
// message helpers that tests build on. A ScopedFakeModalServices installs the fakeServices table,
// so message boxes, file and colour dialogs and dialog boxes reach functions here that record the
// call or ask a callback instead of waiting for a user. Those records and callbacks are globals
// cleared when a scope opens, so a test sets its answers after that. The file helpers take UTF-16
// paths and pass them through SystemPath just before the system call.
std::vector<MESSAGEBOXCALL> messageBoxCalls;
std::function<int(const MESSAGEBOXCALL&)> answerMessageBox;
std::function<BOOL(LPOPENFILENAMEW)> answerOpenDialog;
std::function<BOOL(LPOPENFILENAMEW)> answerSaveDialog;
std::function<BOOL(LPCHOOSECOLORW)> answerColorDialog;
DWORD commonDialogError;
std::function<INT_PTR(HWND)> answerDialogBox;
std::vector<UINT> dialogBoxCalls;

std::wstring TestDataPath(const std::wstring& relative) { return FromUtf8(PICTAVOR_TESTDATA) + L"/" + relative; }
std::wstring LibpngPath(const std::wstring& relative) { return FromUtf8(PICTAVOR_LIBPNG_DIR) + L"/" + relative; }
std::wstring BinaryPath(const std::wstring& relative) { return FromUtf8(PICTAVOR_BINARY_DIR) + L"/" + relative; }

std::vector<std::wstring> ListFiles(const std::wstring& folder, const std::wstring& pattern)
{
    std::vector<std::wstring> files;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(SystemPath((folder + L"/" + pattern).c_str()).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return files;
    do {
        // The result keeps the folder as the caller spelled it; only the search itself uses the
        // SystemPath form.
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) files.push_back(folder + L"/" + found.cFileName);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    // The order of a search depends on the file system, so sorting keeps results the same
    // everywhere.
    std::sort(files.begin(), files.end());
    return files;
}

std::string Utf8(const std::wstring& text)
{
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                      nullptr);
    std::string utf8(static_cast<size_t>(n), '\0');
    // Empty text gives n = 0 and skips the second call. Lengths are passed explicitly, so embedded
    // nulls survive and no terminator is added.
    if (n) WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &utf8[0], n, nullptr, nullptr);
    return utf8;
}

std::wstring FromUtf8(const std::string& text)
{
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    if (n) MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &wide[0], n);
    return wide;
}

std::vector<unsigned char> ReadWholeFile(const std::wstring& path)
{
    std::vector<unsigned char> bytes;
    ScopedFile file(CreateFileW(SystemPath(path.c_str()).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, 0, nullptr));
    // A file that can't be opened gives the same empty result as an empty file.
    if (file.handle == INVALID_HANDLE_VALUE) return bytes;
    unsigned char chunk[65536];
    DWORD n = 0;
    while (ReadFile(file.handle, chunk, sizeof chunk, &n, nullptr) && n > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    return bytes;
}

std::vector<int> JsonNumbers(const std::wstring& path)
{
    std::vector<unsigned char> text = ReadWholeFile(path);
    std::vector<int> numbers;
    // -1 means no number is being read, which keeps a real 0 apart from none. For "[12, 7]" value
    // goes -1, 1, 12, is stored at the comma, and starts again at -1.
    int value = -1;
    for (unsigned char c : text) {
        if (c >= '0' && c <= '9') {
            value = (value < 0 ? 0 : value * 10) + (c - '0');
        } else if (value >= 0) {
            numbers.push_back(value);
            value = -1;
        }
    }
    return numbers;
}

bool WriteWholeFile(const std::wstring& path, const void* bytes, size_t size)
{
    ScopedFile file(CreateFileW(SystemPath(path.c_str()).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0,
                                nullptr));
    if (file.handle == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    // A short write counts as failure, even when WriteFile itself succeeds.
    return WriteFile(file.handle, bytes, static_cast<DWORD>(size), &written, nullptr) && written == size;
}

std::wstring TempFilePath(const std::wstring& name)
{
    std::wstring folder(GetTempPathW(0, nullptr), L'\0');
    // The first call returns the length with the terminator, the second without it, so this resize
    // also drops the null. The folder already ends in a backslash.
    folder.resize(GetTempPathW(static_cast<DWORD>(folder.size()), &folder[0]));
    return folder + L"pictavor-" + std::to_wstring(GetCurrentProcessId()) + L"-" + name;
}

namespace {

int WINAPI RecordMessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type)
{
    // The main dialog's list as the box shows: its length.
    const size_t items = mainDialog && IsWindow(mainDialog) && GetWindowLongPtrW(mainDialog, DWLP_USER)
                             ? DialogDocument(mainDialog).items.size()
                             : 0;
    // Text, focus and item count are copied before the answer runs, since the callback may change
    // the list or the focus. A null caption is stored as empty text, with hasCaption telling the
    // two apart.
    messageBoxCalls.push_back({owner, text ? text : L"", caption != nullptr, type, GetFocus(), items, caption ? caption : L""});
    if (answerMessageBox) return answerMessageBox(messageBoxCalls.back());
    return (type & MB_TYPEMASK) == MB_YESNO ? IDYES : IDOK;
}
BOOL WINAPI FakeOpenDialog(LPOPENFILENAMEW ofn) { return answerOpenDialog ? answerOpenDialog(ofn) : FALSE; }
BOOL WINAPI FakeSaveDialog(LPOPENFILENAMEW ofn) { return answerSaveDialog ? answerSaveDialog(ofn) : FALSE; }
BOOL WINAPI FakeColorDialog(LPCHOOSECOLORW cc) { return answerColorDialog ? answerColorDialog(cc) : FALSE; }
DWORD WINAPI FakeDialogError() { return commonDialogError; }

INT_PTR WINAPI FakeDialogBox(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC procedure, LPARAM param)
{
    // Recorded before the answer is looked up, so a dialog that is never made still counts. The
    // name must be an integer resource id, not a string.
    dialogBoxCalls.push_back(static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name)));
    if (!answerDialogBox) return IDCANCEL;
    HWND dialog = CreateDialogParamW(instance, name, owner, procedure, param);
    // DialogBoxParamW also returns -1 when it can't create the dialog.
    if (!dialog) return -1;
    const INT_PTR result = answerDialogBox(dialog);
    DestroyWindow(dialog);
    return result;
}

const MODALSERVICES fakeServices = {RecordMessageBox, FakeOpenDialog, FakeSaveDialog, FakeColorDialog,
                                    FakeDialogError, FakeDialogBox};

}  // namespace

// The table that was active is kept in previous and put back by the destructor, so nested scopes
// must end in reverse order. Records and answers are reset here only, and remain readable after
// the scope ends.
ScopedFakeModalServices::ScopedFakeModalServices() : previous(SetModalServices(&fakeServices))
{
    messageBoxCalls.clear();
    answerMessageBox = nullptr;
    answerOpenDialog = nullptr;
    answerSaveDialog = nullptr;
    answerColorDialog = nullptr;
    commonDialogError = 0;
    answerDialogBox = nullptr;
    dialogBoxCalls.clear();
}

ScopedFakeModalServices::~ScopedFakeModalServices() { SetModalServices(previous); }

FILEDIALOGCALL RecordFileDialog(const OPENFILENAMEW* ofn)
{
    FILEDIALOGCALL call = {*ofn, ofn->lpstrTitle ? ofn->lpstrTitle : L"", L"", ofn->lpstrFile ? ofn->lpstrFile : L""};
    // The filter is a run of null-terminated strings closed by an empty one: "BMP\0*.bmp\0\0"
    // becomes "BMP|*.bmp|". The strings are copied because the pointers inside ofn still refer to
    // the caller's buffers.
    for (LPCWSTR p = ofn->lpstrFilter; p && *p; p += std::wcslen(p) + 1) call.filter += std::wstring(p) + L"|";
    return call;
}

HDROP MakeDrop(const std::vector<std::wstring>& files, bool wide)
{
    std::vector<unsigned char> names;
    for (const std::wstring& f : files) {
        if (wide) {
            names.insert(names.end(), reinterpret_cast<const unsigned char*>(f.c_str()),
                         reinterpret_cast<const unsigned char*>(f.c_str() + f.size() + 1));
        } else {
            // A length of -1 makes the count include the terminator, matching the + 1 of the wide
            // branch.
            const int n = WideCharToMultiByte(CP_ACP, 0, f.c_str(), -1, nullptr, 0, nullptr, nullptr);
            std::string ansi(static_cast<size_t>(n), '\0');
            WideCharToMultiByte(CP_ACP, 0, f.c_str(), -1, &ansi[0], n, nullptr, nullptr);
            names.insert(names.end(), ansi.begin(), ansi.end());
        }
    }
    // One more null, as wide as the names' characters, ends the list.
    names.insert(names.end(), wide ? sizeof(wchar_t) : 1, 0);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + names.size());
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = wide;
    std::memcpy(drop + 1, names.data(), names.size());
    GlobalUnlock(memory);
    // The receiver owns the block and frees it with DragFinish, as AddDroppedFiles does.
    return static_cast<HDROP>(memory);
}

std::wstring SystemText(DWORD error)
{
    LPWSTR text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr, error, 0,
        reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    // FormatMessageW allocates the buffer, and this holder frees it after the text is copied. For
    // an unknown code the length is 0 and the result empty.
    ScopedLocalMemory owned(text);
    return length ? std::wstring(text, length) : std::wstring();
}

size_t GdiCapacity()
{
    std::vector<HBITMAP> bitmaps;
    // Reserved up front so that the vector needn't grow while handles are running out.
    bitmaps.reserve(70000);
    while (HBITMAP b = CreateBitmap(1, 1, 1, 1, nullptr)) bitmaps.push_back(b);
    for (HBITMAP b : bitmaps) DeleteObject(b);
    // The vector still holds the deleted handles' values, so its size is the number that fitted.
    return bitmaps.size();
}

void PumpMessages()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        // A quit message is dropped so that a test closing the main window doesn't end the pumping
        // early. The loop returns once the queue is empty, without waiting.
        if (message.message == WM_QUIT) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}
