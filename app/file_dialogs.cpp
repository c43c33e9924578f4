// app/file_dialogs.cpp
#include "app/file_dialogs.h"

#include <cderr.h>

#include "app/modal_services.h"
#include "app/resources/resource.h"
#include "app/string_box.h"

// Builds the filter list for a file dialog and turns a dialog's failure into a last error that can
// be shown.
std::string MakeFileFilter(UINT nameId, const char* pattern)
{
    std::string filter = LoadResourceText(nameId);
    // Added as a single character: appended as a string literal, a zero byte would end the text
    // and add nothing.
    filter += '\0';
    filter += pattern;
    filter += '\0';
    filter += LoadResourceText(IDS_FILTER_ALL);
    filter += '\0';
    filter += "*.*";
    filter += '\0';  // the string's own terminator ends the list
    return filter;
}

BOOL SetCommonDialogLastError()
{
    switch (GetCommonDialogError()) {
    case 0: return TRUE;
    case CDERR_INITIALIZATION:
    case CDERR_LOADSTRFAILURE:
    case CDERR_LOADRESFAILURE:
    case CDERR_MEMALLOCFAILURE:
    case CDERR_MEMLOCKFAILURE:
    case FNERR_SUBCLASSFAILURE: SetLastError(ERROR_NOT_ENOUGH_MEMORY); break;
    // The remaining named codes keep a meaning of their own; unknown ones fall to the default.
    case FNERR_INVALIDFILENAME: SetLastError(ERROR_FILE_NOT_FOUND); break;
    case FNERR_BUFFERTOOSMALL: SetLastError(ERROR_INSUFFICIENT_BUFFER); break;
    default: SetLastError(ERROR_INVALID_DATA); break;
    }
    return FALSE;
}
