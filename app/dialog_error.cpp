// app/dialog_error.cpp
#include "app/dialog_error.h"

#include <cderr.h>

#include "app/modal_services.h"

// Folds the common dialogs' many error codes into four Win32 errors. Start-up, resource and memory
// failures all count as too little memory, and codes not named here become ERROR_INVALID_DATA.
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
    case FNERR_INVALIDFILENAME: SetLastError(ERROR_FILE_NOT_FOUND); break;
    case FNERR_BUFFERTOOSMALL: SetLastError(ERROR_INSUFFICIENT_BUFFER); break;
    default: SetLastError(ERROR_INVALID_DATA); break;
    }
    return FALSE;
}
