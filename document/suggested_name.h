// document/suggested_name.h - the file name the Save dialog offers for the
// document.
#pragma once

#include <string>

#include "document/icon_document.h"

// The file the document was last written to, by its full path; else its first
// item's file name, without its extension, with ".ico". Characters that no file name
// may hold are left out. Empty when no usable name is left, or there is no item.
std::wstring SuggestedFileName(const ICONDOCUMENT& document);
