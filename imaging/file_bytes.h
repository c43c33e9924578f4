// imaging/file_bytes.h - a whole file read into memory.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

// The bytes of a file, in a block of the process heap that the record frees.
struct FILEBYTES {
    unsigned char* bytes = nullptr;
    size_t size = 0;

    FILEBYTES() = default;
    ~FILEBYTES();
    FILEBYTES(const FILEBYTES&) = delete;
    FILEBYTES& operator=(const FILEBYTES&) = delete;
};

// Reads the whole file at `path`. False, with the last error set, when it can't
// be opened or read, is larger than `limit` bytes (ERROR_FILE_TOO_LARGE), or
// yields fewer bytes than its size.
bool ReadFileBytes(LPCWSTR path, uint64_t limit, FILEBYTES& file);
