// model/system_path.h - paths as the system's file functions take them, at
// any length.
#pragma once

#include <windows.h>

#include <string>

// The form of `path` to hand to CreateFileW and its kin. A path whose full
// form has MAX_PATH characters or more becomes that full form with the prefix
// "\\?\" ("\\?\UNC\" for a network path), which the system takes at any
// length; every other path, and one that already has such a prefix, stays as
// it is. Throws std::bad_alloc when memory runs out.
std::wstring SystemPath(LPCWSTR path);

// The full form of `path` (the current folder's, for a relative one), at any
// length; empty when the system gives none. Throws std::bad_alloc when memory runs out.
std::wstring FullPath(LPCWSTR path);
