// window/sizes_dialog.cpp
#include "window/sizes_dialog.h"

#include "resources/resource.h"
#include "window/app_state.h"

// Lets the user check standard sizes and reports them in the caller's SIZESCHOICE, reached through
// DWLP_USER. Box IDs run in step with kStandardSides, so index i is always control IDC_SIZE_FIRST
// + i; the assertion guards that pairing. Each change of the boxes is followed by UpdateOkButton,
// and the choice is written only on OK.
static_assert(IDC_SIZE_LAST - IDC_SIZE_FIRST + 1 == static_cast<int>(kStandardSideCount),
              "one check box per standard size");

namespace {

bool IsMinimalSide(int side)
{
    for (int minimal : kMinimalSides)
        if (minimal == side) return true;
    return false;
}

// Checks the sizes `pick` chooses among those the source allows; the others stay unchecked.
template <typename Pick>
void CheckSizes(HWND dialog, int longerSide, Pick pick)
{
    for (size_t i = 0; i < kStandardSideCount; ++i) {
        // The limit is inclusive: a longer side of 48 allows a size of 48 but not one of 64.
        const bool allowed = kStandardSides[i] <= longerSide;
        CheckDlgButton(dialog, IDC_SIZE_FIRST + static_cast<int>(i),
                       allowed && pick(kStandardSides[i]) ? BST_CHECKED : BST_UNCHECKED);
    }
}

// OK makes something only when a size is checked.
void UpdateOkButton(HWND dialog)
{
    bool any = false;
    for (int id = IDC_SIZE_FIRST; id <= IDC_SIZE_LAST; ++id) any = any || IsDlgButtonChecked(dialog, id) == BST_CHECKED;
    HWND ok = GetDlgItem(dialog, IDOK);
    // Comparing with FALSE turns the BOOL into a bool; nothing is done when OK is already in the
    // right state.
    if ((IsWindowEnabled(ok) != FALSE) == any) return;
    // A disabled control that has the focus leaves the keyboard nowhere.
    if (!any && GetFocus() == ok) SendMessageW(dialog, WM_NEXTDLGCTL, 0, FALSE);
    EnableWindow(ok, any);
}

// Boxes above the source's size are disabled for good. OK is updated last because its state is
// read from the boxes.
void InitSizesDialog(HWND dialog, const SIZESCHOICE& choice)
{
    for (size_t i = 0; i < kStandardSideCount; ++i)
        EnableWindow(GetDlgItem(dialog, IDC_SIZE_FIRST + static_cast<int>(i)), kStandardSides[i] <= choice.longerSide);
    CheckSizes(dialog, choice.longerSide, IsMinimalSide);
    CheckDlgButton(dialog, IDC_SIZES_DELETESOURCE, BST_CHECKED);
    UpdateOkButton(dialog);
}

// Runs only on OK, so after Cancel the caller's `checked` and `deleteSource` keep their old
// values.
void ReadChoice(HWND dialog, SIZESCHOICE& choice)
{
    for (size_t i = 0; i < kStandardSideCount; ++i)
        choice.checked[i] = IsDlgButtonChecked(dialog, IDC_SIZE_FIRST + static_cast<int>(i)) == BST_CHECKED;
    choice.deleteSource = IsDlgButtonChecked(dialog, IDC_SIZES_DELETESOURCE) == BST_CHECKED;
}

INT_PTR CALLBACK SizesDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        InitSizesDialog(dialog, *reinterpret_cast<const SIZESCHOICE*>(lParam));
        return TRUE;
    case WM_COMMAND: {
        auto* choice = reinterpret_cast<SIZESCHOICE*>(GetWindowLongPtrW(dialog, DWLP_USER));
        // No choice is stored before WM_INITDIALOG, so an earlier command has nothing to work on.
        if (!choice) return FALSE;
        const int id = LOWORD(wParam);
        if (id == IDOK) {
            // Enter reaches the default button even while it is disabled.
            if (!IsWindowEnabled(GetDlgItem(dialog, IDOK))) return TRUE;
            ReadChoice(dialog, *choice);
            EndDialog(dialog, IDOK);
        } else if (id == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
        } else if (id == IDC_SIZES_MINIMAL) {
            CheckSizes(dialog, choice->longerSide, IsMinimalSide);
        } else if (id == IDC_SIZES_ALL) {
            CheckSizes(dialog, choice->longerSide, [](int) { return true; });
        }
        // CheckDlgButton sends no BN_CLICKED, so boxes set by code raise no command of their own
        // and OK is updated here. The test depends on the numeric order of the control IDs.
        if (id >= IDC_SIZE_FIRST && id <= IDC_SIZES_ALL) UpdateOkButton(dialog);
        return TRUE;
    }
    default: return FALSE;
    }
}

}  // namespace

INT_PTR ChooseSizes(HWND owner, SIZESCHOICE& choice)
{
    // The call returns only once the dialog has closed, so the pointer to the caller's choice
    // stays valid throughout.
    return DialogBoxParamW(appInstance, MAKEINTRESOURCEW(IDD_SIZES), owner, SizesDialogProc,
                           reinterpret_cast<LPARAM>(&choice));
}
