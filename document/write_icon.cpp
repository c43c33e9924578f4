// document/write_icon.cpp
#include "document/write_icon.h"

#include <vector>

#include "icon/icon_builder.h"
#include "icon/icon_file.h"

BOOL WriteIconDocument(const ICONDOCUMENT& document, LPCWSTR path, size_t* failed)
{
    const std::vector<ICONITEM>& items = document.items;
    if (failed) *failed = items.size();
    // The format counts entries in 16 bits; a longer list is refused before any work.
    if (items.size() > UINT16_MAX) {
        SetLastError(ERROR_FILE_TOO_LARGE);
        return FALSE;
    }
    std::vector<BUILTENTRY> entries;
    if (!BuildIconEntries(items, document.customColor, entries, failed)) return FALSE;
    return WriteIconFile(path, entries);
}
