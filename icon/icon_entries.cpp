// icon/icon_entries.cpp
#include "icon/icon_entries.h"

// Turns error codes into report names and frees what a set of read entries holds; the destructor
// and explicit clearing share one path, so a record can be reused.
const char* IconErrorName(ICONERROR error)
{
    static const char* const names[] = {
        "ICONERR_NONE",           "ICONERR_NOT_AN_ICON",       "ICONERR_TRUNCATED_DIRECTORY",
        "ICONERR_NO_ENTRIES",     "ICONERR_TOO_MANY_ENTRIES",  "ICONERR_ENTRY_OUTSIDE_FILE",
        "ICONERR_MISSING_RESOURCE", "ICONERR_ENTRY_TOO_SHORT", "ICONERR_BAD_HEADER",
        "ICONERR_BAD_SIZE",       "ICONERR_BAD_BIT_COUNT",     "ICONERR_PIXELS_TRUNCATED",
        "ICONERR_BAD_PNG",        "ICONERR_OVER_BUDGET",       "ICONERR_NO_MEMORY",
    };
    static_assert(sizeof names / sizeof names[0] == ICONERR_NO_MEMORY + 1, "a name for every error");
    // As unsigned, a negative code becomes a huge index and also falls to "ICONERR_?".
    const unsigned index = static_cast<unsigned>(error);
    return index < sizeof names / sizeof names[0] ? names[index] : "ICONERR_?";
}

ICONENTRIES::~ICONENTRIES() { ClearIconEntries(*this); }

void ClearIconEntries(ICONENTRIES& icon)
{
    // An image a caller took is null here and survives.
    for (ICONENTRY& entry : icon.entries)
        if (entry.image) DeleteObject(entry.image);
    icon.entries.clear();
    icon.refused = 0;
    icon.error = ICONERR_NONE;
    icon.outcomes.clear();
}
