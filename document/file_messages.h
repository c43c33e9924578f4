// document/file_messages.h - texts about one file: they name the file and
// say whether it is missing, unreadable, not an image or too large.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// `batch` holds the files of one command (an Add, a drop, the command line),
// or none: a file is named by its title unless another of them shares the
// title; such files are named by their paths.

// The name a message gives the file at `path`.
std::wstring FileNameForMessage(LPCWSTR path, const std::vector<std::wstring>& batch);

// The message of string `id` with the file's name in place of its "%s".
std::wstring FileMessage(UINT id, LPCWSTR path, const std::vector<std::wstring>& batch);

// The message of string `id` with `name` in place of its first "%s" and the
// text of `error` in place of the second (the reason goes after the name: a
// name may hold a "%s" of its own), without the line break the system's texts end in.
std::wstring NamedReasonMessage(UINT id, const std::wstring& name, DWORD error);

// An icon read in part: `count` of its entries could not be read.
std::wstring SkippedEntriesText(LPCWSTR path, uint32_t count, const std::vector<std::wstring>& batch);

// Why the file could not be read as an image, naming it; `readerError` is the
// reason the reader gave.
std::wstring FileErrorText(LPCWSTR path, DWORD readerError, const std::vector<std::wstring>& batch);
