// model/replace_file.h - a whole file written in place of another in one step.
#pragma once

#include <windows.h>

#include <vector>

#include "model/byte_reader.h"

// Writes the parts, in order, as the file at `path` (of any length). The file
// is written beside the target first and then takes its place in one step, so
// that a failure leaves an existing file as it was; a read-only target or one
// someone holds open is refused before any work. FALSE with the last error
// set on failure.
BOOL WriteFileReplacing(LPCWSTR path, const std::vector<BYTESPAN>& parts);
