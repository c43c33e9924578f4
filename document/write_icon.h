// document/write_icon.h - a document written as one icon file.
#pragma once

#include <windows.h>

#include <cstddef>

#include "document/icon_document.h"

// Writes every item, in order, as the icon file at `path` through the safe
// replace of WriteIconFile: an existing file stays as it was on failure.
// FALSE with the last error set, and with the index of the item that could not
// be built in `failed` (else the item count: the file could not be written).
BOOL WriteIconDocument(const ICONDOCUMENT& document, LPCWSTR path, size_t* failed = nullptr);
