// window/unsaved_list.cpp
#include "window/unsaved_list.h"

#include <string>

#include "document/resource_text.h"
#include "resources/resource.h"
#include "window/dialog_document.h"
#include "window/modal_services.h"

bool ConfirmDiscardList(HWND dialog)
{
    if (!DocumentHasUnsavedWork(DialogDocument(dialog))) return true;
    // The question carries the program's name, as the window's title ends.
    return ShowMessageBox(dialog, LoadResourceText(IDS_ASK_DISCARDLIST).c_str(), DialogData(dialog).programName.c_str(),
                          MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}
