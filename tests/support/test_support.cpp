// tests/support/test_support.cpp
#include "support/test_support.h"

#include "app/app_state.h"
#include "model/image_list.h"

#include <algorithm>
#include <cstdio>

#ifndef PICTAVOR_TESTDATA
#error "PICTAVOR_TESTDATA must name the corpora folder"
#endif

std::vector<MESSAGEBOXCALL> messageBoxCalls;
std::function<BOOL(LPOPENFILENAMEA)> answerOpenDialog;
std::function<BOOL(LPOPENFILENAMEA)> answerSaveDialog;
std::function<BOOL(LPCHOOSECOLORA)> answerColorDialog;
DWORD commonDialogError;

std::string TestDataPath(const std::string& relative) { return std::string(PICTAVOR_TESTDATA) + "/" + relative; }
std::string LibpngPath(const std::string& relative) { return std::string(PICTAVOR_LIBPNG_DIR) + "/" + relative; }
std::string BinaryPath(const std::string& relative) { return std::string(PICTAVOR_BINARY_DIR) + "/" + relative; }

std::vector<std::string> ListFiles(const std::string& folder, const std::string& pattern)
{
    std::vector<std::string> files;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "/" + pattern).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return files;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) files.push_back(folder + "/" + found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    std::sort(files.begin(), files.end());
    return files;
}

std::string Ansi(const char* utf8)
{
    wchar_t wide[1024];
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide, 1024);
    char ansi[2048];
    n = WideCharToMultiByte(CP_ACP, 0, wide, n, ansi, sizeof ansi, nullptr, nullptr);
    return n > 0 ? std::string(ansi) : std::string();
}

std::vector<unsigned char> ReadWholeFile(const std::string& path)
{
    std::vector<unsigned char> bytes;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return bytes;
    unsigned char chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(file);
    return bytes;
}

std::vector<int> JsonNumbers(const std::string& path)
{
    std::vector<unsigned char> text = ReadWholeFile(path);
    std::vector<int> numbers;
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

bool WriteWholeFile(const std::string& path, const void* bytes, size_t size)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool ok = std::fwrite(bytes, 1, size, file) == size;
    return std::fclose(file) == 0 && ok;
}

std::string TempFilePath(const char* name)
{
    char folder[MAX_PATH];
    GetTempPathA(sizeof folder, folder);
    return std::string(folder) + "pictavor-" + std::to_string(GetCurrentProcessId()) + "-" + name;
}

namespace {

int WINAPI RecordMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    messageBoxCalls.push_back({owner, text ? text : "", caption != nullptr, type, GetFocus(), imageList.size()});
    return IDOK;
}
BOOL WINAPI FakeOpenDialog(LPOPENFILENAMEA ofn) { return answerOpenDialog ? answerOpenDialog(ofn) : FALSE; }
BOOL WINAPI FakeSaveDialog(LPOPENFILENAMEA ofn) { return answerSaveDialog ? answerSaveDialog(ofn) : FALSE; }
BOOL WINAPI FakeColorDialog(LPCHOOSECOLORA cc) { return answerColorDialog ? answerColorDialog(cc) : FALSE; }
DWORD WINAPI FakeDialogError() { return commonDialogError; }

const MODALSERVICES fakeServices = {RecordMessageBox, FakeOpenDialog, FakeSaveDialog, FakeColorDialog,
                                    FakeDialogError};

}  // namespace

ScopedFakeModalServices::ScopedFakeModalServices() : previous(SetModalServices(&fakeServices))
{
    messageBoxCalls.clear();
    answerOpenDialog = nullptr;
    answerSaveDialog = nullptr;
    answerColorDialog = nullptr;
    commonDialogError = 0;
}

ScopedFakeModalServices::~ScopedFakeModalServices() { SetModalServices(previous); }

std::string SystemText(DWORD error)
{
    char text[256] = "";
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text, sizeof text,
                   nullptr);
    return text;
}

size_t GdiCapacity()
{
    std::vector<HBITMAP> bitmaps;
    bitmaps.reserve(70000);
    while (HBITMAP b = CreateBitmap(1, 1, 1, 1, nullptr)) bitmaps.push_back(b);
    for (HBITMAP b : bitmaps) DeleteObject(b);
    return bitmaps.size();
}

void PumpMessages()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}
