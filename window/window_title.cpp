// window/window_title.cpp
#include "window/window_title.h"

#include "window/dialog_document.h"
#include "window/window_text.h"

// Joins the unsaved mark, the target's file name and the program's name, and puts the result on
// the window through a setter that compares first.
std::wstring MakeWindowTitle(const std::wstring& programName, const std::wstring& target, bool unsaved)
{
    std::wstring title = unsaved ? L"*" : L"";
    if (!target.empty()) {
        const size_t slash = target.find_last_of(L"\\/");
        // `C:\icons\app.ico` is cut after its last separator to `app.ico`; without one the whole
        // target is used.
        title += target.substr(slash == std::wstring::npos ? 0 : slash + 1) + L" - ";
    }
    return title + programName;
}

void ShowWindowTitle(HWND dialog)
{
    const MAINDIALOGDATA& data = DialogData(dialog);
    if (data.programName.empty()) return;
    const std::wstring title = MakeWindowTitle(data.programName, data.document->writtenPath, DocumentHasUnsavedWork(*data.document));
    SetWindowStringIfChanged(dialog, title);
}
