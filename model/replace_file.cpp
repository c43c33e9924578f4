// model/replace_file.cpp
#include "model/replace_file.h"

#include <cstdint>
#include <string>

#include "model/system_path.h"
#include "model/win32_holders.h"

namespace {

bool WriteAll(HANDLE file, const void* bytes, uint32_t size)
{
    DWORD written = 0;
    if (!WriteFile(file, bytes, size, &written, nullptr)) return false;
    if (written != size) {
        SetLastError(ERROR_WRITE_FAULT);
        return false;
    }
    return true;
}

bool WriteParts(HANDLE file, const std::vector<BYTESPAN>& parts)
{
    for (const BYTESPAN& part : parts)
        if (part.size && !WriteAll(file, part.bytes, static_cast<uint32_t>(part.size))) return false;
    return FlushFileBuffers(file) != FALSE;
}

// The folder part of a full path, up to and with its last backslash.
std::wstring FolderOf(const std::wstring& full) { return full.substr(0, full.find_last_of(L'\\') + 1); }

// A new, empty file beside the target, opened for writing; `name` receives its
// path in the system's form.
HANDLE CreateSiblingFile(const std::wstring& folder, std::wstring& name)
{
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        const std::wstring unique =
            std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(GetTickCount() + attempt);
        name = SystemPath((folder + L"~pictavor-" + unique + L".tmp").c_str());
        HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return file;
    }
    return INVALID_HANDLE_VALUE;
}

// Whether an existing target may be replaced: the system would replace even a
// read-only file, and a file someone holds open must be refused before any work.
bool TargetReplaceable(const std::wstring& target, bool* exists)
{
    const DWORD attributes = GetFileAttributesW(target.c_str());
    *exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (!*exists) return GetLastError() == ERROR_FILE_NOT_FOUND;
    if (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    ScopedFile probe(CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return probe.handle != INVALID_HANDLE_VALUE;
}

}  // namespace

BOOL WriteFileReplacing(LPCWSTR path, const std::vector<BYTESPAN>& parts)
{
    const std::wstring full = FullPath(path);
    if (full.empty()) return FALSE;
    const std::wstring target = SystemPath(full.c_str());
    bool exists = false;
    if (!TargetReplaceable(target, &exists)) return FALSE;

    std::wstring sibling;
    HANDLE file = CreateSiblingFile(FolderOf(full), sibling);
    if (file == INVALID_HANDLE_VALUE) return FALSE;
    bool written = WriteParts(file, parts);
    DWORD error = GetLastError();
    if (!CloseHandle(file) && written) {
        written = false;
        error = GetLastError();
    }
    if (written) {
        // Never a move over an existing file: that would also replace a read-only one.
        written = exists ? ReplaceFileW(target.c_str(), sibling.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                                        nullptr, nullptr) != FALSE
                         : MoveFileExW(sibling.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH) != FALSE;
        error = GetLastError();
    }
    if (!written) {
        DeleteFileW(sibling.c_str());
        SetLastError(error ? error : ERROR_WRITE_FAULT);
        return FALSE;
    }
    SetLastError(0);
    return TRUE;
}
