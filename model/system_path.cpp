// model/system_path.cpp
#include "model/system_path.h"

std::wstring SystemPath(LPCWSTR path)
{
    std::wstring given(path);
    if (given.compare(0, 4, L"\\\\?\\") == 0 || given.compare(0, 4, L"\\\\.\\") == 0) return given;

    // The full form also resolves "." and "..", which the \\?\ form takes literally.
    const DWORD needed = GetFullPathNameW(path, 0, nullptr, nullptr);
    // Counted with its terminating zero. Short, or no full form: the open reports the error.
    if (needed <= MAX_PATH) return given;
    std::wstring full(needed, L'\0');
    const DWORD length = GetFullPathNameW(path, needed, &full[0], nullptr);
    if (length < MAX_PATH || length >= needed) return given;
    full.resize(length);
    if (full.compare(0, 2, L"\\\\") == 0) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

std::wstring FullPath(LPCWSTR path)
{
    // Asked for the size first: the answer counts the terminating zero.
    const DWORD needed = GetFullPathNameW(path, 0, nullptr, nullptr);
    if (!needed) return std::wstring();
    std::wstring full(needed, L'\0');
    const DWORD length = GetFullPathNameW(path, needed, &full[0], nullptr);
    if (!length || length >= needed) return std::wstring();
    full.resize(length);
    return full;
}
