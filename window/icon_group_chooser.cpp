// window/icon_group_chooser.cpp
#include "window/icon_group_chooser.h"

#include <new>

#include "document/resource_text.h"
#include "resources/resource.h"
#include "window/app_state.h"
#include "window/clipped_text_tip.h"
#include "window/list_extent.h"
#include "window/modal_services.h"

namespace {

// Lets the user pick one icon group from a modal list. ChooseIconGroup passes a CHOOSER on its own
// stack to ChooserProc, which has FillGroupList add a row per group and writes the chosen row
// number back before it ends the dialog. That number is used directly as an index into groups, so
// the list box must keep the rows in insertion order. The struct also carries running out of
// memory back, which the dialog's result alone would not tell from a cancel.
struct CHOOSER {
    const std::vector<ICONGROUP>* groups;
    int chosen;        // -1 until OK
    bool outOfMemory;  // the list could not be filled
};

// Fills the list; no exception may cross the system's dialog code.
bool FillGroupList(HWND dialog, const std::vector<ICONGROUP>& groups)
{
    HWND list = GetDlgItem(dialog, IDC_GROUPLIST);
    try {
        for (const ICONGROUP& group : groups) {
            // The string is a temporary that lives until the end of this statement, long enough
            // for the synchronous send.
            const LRESULT at =
                SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(DescribeIconGroup(group).c_str()));
            if (at == LB_ERR || at == LB_ERRSPACE) return false;
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    FitListExtent(list);
    // With the first row selected, OK works at once; an empty list has no selection, so OK does
    // nothing.
    SendMessageW(list, LB_SETCURSEL, 0, 0);
    return true;
}

INT_PTR CALLBACK ChooserProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* chooser = reinterpret_cast<CHOOSER*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        chooser = reinterpret_cast<CHOOSER*>(lParam);
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        if (!FillGroupList(dialog, *chooser->groups)) {
            // Without this flag the caller would take IDABORT for a cancel, since it is neither
            // IDOK, 0 nor -1.
            chooser->outOfMemory = true;
            EndDialog(dialog, IDABORT);
            return TRUE;
        }
        {
            const int clippable[] = {IDC_GROUPLIST};
            AddClippedTextTips(dialog, clippable, 1);
        }
        return TRUE;
    case WM_NOTIFY:
        AnswerClippedTextTip(reinterpret_cast<const NMHDR*>(lParam));
        return FALSE;
    case WM_COMMAND: {
        const bool doubleClick = LOWORD(wParam) == IDC_GROUPLIST && HIWORD(wParam) == LBN_DBLCLK;
        if (LOWORD(wParam) == IDOK || doubleClick) {
            const LRESULT index = SendDlgItemMessageW(dialog, IDC_GROUPLIST, LB_GETCURSEL, 0, 0);
            if (index < 0) return TRUE;  // nothing selected: OK waits for a choice
            chooser->chosen = static_cast<int>(index);
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    }
    default: return FALSE;
    }
}

}  // namespace

std::wstring DescribeIconGroup(const ICONGROUP& group)
{
    std::wstring sizes;
    for (const ICONGROUPSIZE& size : group.sizes) {
        if (!sizes.empty()) sizes += L", ";
        // A bit count of 0 or less leaves the depth out: sizes 16, 16, 4 and 32, 32, 0 give two
        // entries, the second with width and height only.
        sizes += size.bitCount > 0 ? FormatText(IDS_GROUP_SIZE, {std::to_wstring(size.width), std::to_wstring(size.height),
                                                                 std::to_wstring(size.bitCount)})
                                   : FormatText(IDS_GROUP_SIZE_ANY, {std::to_wstring(size.width), std::to_wstring(size.height)});
    }
    // A group without a name is shown by its number.
    const std::wstring name = group.name.empty() ? std::to_wstring(group.id) : group.name;
    return FormatText(IDS_GROUP_ROW, {name, sizes});
}

OUTCOME ChooseIconGroup(HWND owner, const std::vector<ICONGROUP>& groups, size_t* chosen)
{
    *chosen = 0;
    CHOOSER chooser = {&groups, -1, false};
    // Cleared so that a zero found after a failed call means no reason was given, and not an older
    // error; the failure branch then supplies one.
    SetLastError(0);
    const INT_PTR result = ShowDialogBox(appInstance, MAKEINTRESOURCEW(IDD_CHOOSEICON), owner, ChooserProc,
                                         reinterpret_cast<LPARAM>(&chooser));
    if (chooser.outOfMemory) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return OUTCOME_FAILED;
    }
    if (result == -1 || result == 0) {
        if (GetLastError() == 0) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return OUTCOME_FAILED;
    }
    // The test for a negative index comes before the cast, which would turn -1 into a huge size_t.
    if (result != IDOK || chooser.chosen < 0 || static_cast<size_t>(chooser.chosen) >= groups.size())
        return OUTCOME_CANCELLED;
    *chosen = static_cast<size_t>(chooser.chosen);
    return OUTCOME_DONE;
}

OUTCOME AskForIconGroup(void* owner, const std::vector<ICONGROUP>& groups, size_t* chosen)
{
    return ChooseIconGroup(static_cast<HWND>(owner), groups, chosen);
}
