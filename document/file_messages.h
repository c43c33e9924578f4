// document/file_messages.h - texts about one file: they name the file and
// say whether it is missing, unreadable, not an image or too large.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// While one lives, the files of one command (an Add, a drop, the command
// line) are named by their titles unless two of them share a title; those are
// named by their paths.
struct ScopedFileBatch {
    explicit ScopedFileBatch(const std::vector<std::wstring>& paths);
    ~ScopedFileBatch();
    ScopedFileBatch(const ScopedFileBatch&) = delete;
    ScopedFileBatch& operator=(const ScopedFileBatch&) = delete;
    const std::vector<std::wstring>* previous;
};

// The name a message gives the file at `path`.
std::wstring FileNameForMessage(LPCWSTR path);

// The message of string `id` with the file's name in place of its "%s".
std::wstring FileMessage(UINT id, LPCWSTR path);

// An icon read in part: `count` of its entries could not be read.
std::wstring SkippedEntriesText(LPCWSTR path, uint32_t count);

// Why the file could not be read as an image, naming it.
std::wstring FileErrorText(LPCWSTR path, DWORD readerError);
