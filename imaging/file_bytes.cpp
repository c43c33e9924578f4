// imaging/file_bytes.cpp
#include "imaging/file_bytes.h"

#include "model/system_path.h"
#include "model/win32_holders.h"

// Reads a whole file with a single ReadFile call into a process heap block, which passes to the
// caller's record only on success and is freed by its destructor.
FILEBYTES::~FILEBYTES()
{
    if (bytes) HeapFree(GetProcessHeap(), 0, bytes);
}

bool ReadFileBytes(LPCWSTR path, uint64_t limit, FILEBYTES& file)
{
    ScopedFile handle(CreateFileW(SystemPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (handle.handle == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(handle.handle, &size)) return false;
    const uint64_t total = static_cast<uint64_t>(size.QuadPart);
    // MAXDWORD itself is refused too: the extra byte would wrap ReadFile's DWORD count to 0.
    if (total > limit || total >= MAXDWORD) {
        SetLastError(ERROR_FILE_TOO_LARGE);
        return false;
    }

    // One byte more than the size, so that a file grown since is noticed.
    auto* block = static_cast<unsigned char*>(HeapAlloc(GetProcessHeap(), 0, static_cast<SIZE_T>(total) + 1));
    if (!block) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    DWORD read = 0;
    // A 10-byte file asks for 11 bytes; getting 11 or 9 fails alike.
    if (!ReadFile(handle.handle, block, static_cast<DWORD>(total) + 1, &read, nullptr) || read != total) {
        if (read != total) SetLastError(ERROR_INVALID_DATA);
        HeapFree(GetProcessHeap(), 0, block);
        return false;
    }
    // Freed only now, so a failed call leaves the record's earlier contents intact.
    if (file.bytes) HeapFree(GetProcessHeap(), 0, file.bytes);
    file.bytes = block;
    file.size = static_cast<size_t>(total);
    return true;
}
