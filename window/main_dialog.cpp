// window/main_dialog.cpp
#include "window/main_dialog.h"

#include <algorithm>
#include <cwchar>
#include <new>
#include <string>

#include "document/added_items.h"
#include "document/icon_document.h"
#include "document/item_settings.h"
#include "document/resource_text.h"
#include "icon/sized_images.h"
#include "model/colors.h"
#include "resources/resource.h"
#include "window/add_files.h"
#include "window/alpha_mask.h"
#include "window/app_state.h"
#include "window/clipped_text_tip.h"
#include "window/color_combo.h"
#include "window/create_icon.h"
#include "window/dialog_document.h"
#include "window/dialog_dpi.h"
#include "window/dpi.h"
#include "window/error_boxes.h"
#include "window/hotspot_command.h"
#include "window/list_commands.h"
#include "window/list_extent.h"
#include "window/sizes_command.h"
#include "window/unsaved_list.h"
#include "window/window_text.h"
#include "window/window_title.h"

static_assert(MODE_EDGE == IDC_MODE_EDGE && MODE_COLOR == IDC_MODE_COLOR && MODE_ALPHAMASK == IDC_MODE_ALPHAMASK &&
                  MODE_ALPHA == IDC_MODE_ALPHA && MODE_OPAQUE == IDC_MODE_OPAQUE,
              "an item's mode is the id of its radio button");

namespace {

const int modeIds[] = {IDC_MODE_EDGE, IDC_MODE_COLOR, IDC_MODE_ALPHAMASK, IDC_MODE_ALPHA, IDC_MODE_OPAQUE};

// What a mode enables. The refresh reads these rows.
struct MODEROW {
    int mode;
    bool corner, color, maskButton, embedPng;
};
const MODEROW modeTable[] = {
    {MODE_EDGE, true, false, false, false},     {MODE_COLOR, false, true, false, false},
    {MODE_ALPHAMASK, false, false, true, false}, {MODE_ALPHA, false, false, false, true},
    {MODE_OPAQUE, false, false, false, true},
};
const MODEROW noMode = {0, false, false, false, false};

const MODEROW& ModeRow(int mode)
{
    for (const MODEROW& row : modeTable)
        if (row.mode == mode) return row;
    return noMode;
}

ICONITEM* SelectedItem(HWND dialog)
{
    const int index = GetSelectedItemIndex(dialog);
    return index >= 0 ? &DialogDocument(dialog).items[static_cast<size_t>(index)] : nullptr;
}

// The dialog's controls 100-120 by id, looked up once per dialog: under Wine
// every GetDlgItem asks the window server, and the refresh after each command
// reads every control.
struct CONTROLHANDLES {
    HWND dialog;
    HWND byId[IDC_SIZES - IDC_CLEAR + 1];
};
CONTROLHANDLES controlHandles;

HWND Control(HWND dialog, int id)
{
    if (controlHandles.dialog != dialog) {
        for (int i = IDC_CLEAR; i <= IDC_SIZES; ++i) controlHandles.byId[i - IDC_CLEAR] = GetDlgItem(dialog, i);
        controlHandles.dialog = dialog;
    }
    return controlHandles.byId[id - IDC_CLEAR];
}

// The setters of the refresh send only a change: under Wine a control told
// its state again draws itself again all the same. So each control that
// changes draws itself once, and the others not at all.
void EnableItem(HWND dialog, int id, bool enable)
{
    HWND control = Control(dialog, id);
    if ((IsWindowEnabled(control) != FALSE) != enable) EnableWindow(control, enable);
}

void CheckItem(HWND dialog, int id, bool checked)
{
    HWND control = Control(dialog, id);
    const WPARAM state = checked ? BST_CHECKED : BST_UNCHECKED;
    if (static_cast<WPARAM>(SendMessageW(control, BM_GETCHECK, 0, 0)) != state)
        SendMessageW(control, BM_SETCHECK, state, 0);
}

void SelectComboItem(HWND dialog, int id, int index)
{
    HWND control = Control(dialog, id);
    if (SendMessageW(control, CB_GETCURSEL, 0, 0) != index) SendMessageW(control, CB_SETCURSEL, index, 0);
}

void SetItemText(HWND dialog, int id, const std::wstring& text)
{
    SetWindowStringIfChanged(Control(dialog, id), text);
}

void ShowPreview(HWND dialog, HBITMAP preview)
{
    HWND control = Control(dialog, IDC_PREVIEW);
    if (reinterpret_cast<HBITMAP>(SendMessageW(control, STM_GETIMAGE, IMAGE_BITMAP, 0)) != preview)
        SendMessageW(control, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(preview));
}

// Shows the list and the selected item; reads the model and changes nothing in it.
void RefreshControls(HWND dialog)
{
    HWND list = Control(dialog, IDC_IMAGELIST);
    const LRESULT selection = SendMessageW(list, LB_GETCURSEL, 0, 0);
    const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    FitListExtent(list);

    if (count != LB_ERR) {
        EnableItem(dialog, IDC_UP, selection != LB_ERR && selection > 0);
        EnableItem(dialog, IDC_DOWN, selection != LB_ERR && selection < count - 1);
    }
    EnableItem(dialog, IDC_CREATE, count != LB_ERR && count > 0);
    EnableItem(dialog, IDC_CLEAR, count != LB_ERR && count > 0);

    ShowWindowTitle(dialog);

    const ICONITEM* item = SelectedItem(dialog);
    if (!item) {
        for (int id : {IDC_DELETE, IDC_MODE_EDGE, IDC_CORNER, IDC_MODE_COLOR, IDC_COLOR, IDC_MODE_ALPHAMASK,
                       IDC_MODE_ALPHA, IDC_MASKBROWSE, IDC_MODE_OPAQUE, IDC_EMBEDPNG, IDC_SIZES})
            EnableItem(dialog, id, false);
        ShowPreview(dialog, nullptr);
        SelectComboItem(dialog, IDC_CORNER, 0);
        SelectComboItem(dialog, IDC_COLOR, 0);
        SetItemText(dialog, IDC_INFO, L"");
        SetItemText(dialog, IDC_MASKNAME, L"");
        for (int id : modeIds) CheckItem(dialog, id, false);
        return;
    }

    for (int id : {IDC_DELETE, IDC_MODE_EDGE, IDC_MODE_COLOR, IDC_MODE_ALPHAMASK, IDC_MODE_OPAQUE, IDC_SIZES})
        EnableItem(dialog, id, true);
    ShowPreview(dialog, item->preview);
    for (int id : modeIds) CheckItem(dialog, id, id == item->mode);
    SelectComboItem(dialog, IDC_CORNER, item->corner);
    SelectComboItem(dialog, IDC_COLOR, item->colorIndex);

    BITMAP bitmap = {};
    GetObjectW(item->image, sizeof bitmap, &bitmap);
    SetItemText(dialog, IDC_INFO,
                FormatText(IDS_IMAGEINFO, {std::to_wstring(bitmap.bmWidth), std::to_wstring(bitmap.bmHeight),
                                           std::to_wstring(ItemBitCount(*item)), std::to_wstring(item->hotspotX),
                                           std::to_wstring(item->hotspotY)}));

    EnableItem(dialog, IDC_MODE_ALPHA, bitmap.bmBitsPixel == 32);
    // An image smaller than every standard size has none to make.
    EnableItem(dialog, IDC_SIZES, std::max(bitmap.bmWidth, bitmap.bmHeight) >= kStandardSides[0]);
    const MODEROW& row = ModeRow(item->mode);
    EnableItem(dialog, IDC_CORNER, row.corner);
    EnableItem(dialog, IDC_COLOR, row.color);
    EnableItem(dialog, IDC_MASKBROWSE, row.maskButton);
    EnableItem(dialog, IDC_EMBEDPNG, row.embedPng);
    CheckItem(dialog, IDC_EMBEDPNG, row.embedPng && (item->flags & ITEM_EMBED_PNG));
    SetItemText(dialog, IDC_MASKNAME, item->maskTitle);
}

void InitMainDialog(HWND dialog, MAINDIALOGDATA* data)
{
    mainDialog = dialog;
    SetDialogData(dialog, data);
    data->programName = WindowString(dialog);
    const std::vector<std::wstring>* files = data->files;

    HWND corner = GetDlgItem(dialog, IDC_CORNER);
    HWND color = GetDlgItem(dialog, IDC_COLOR);
    for (UINT id = IDS_CORNER_TOPLEFT; id <= IDS_CORNER_BOTTOMRIGHT; ++id)
        SendMessageW(corner, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LoadResourceText(id).c_str()));
    // The colour combo box holds no strings: each entry's data is its row of the colour table.
    for (int row = 0; row <= kCustomColorIndex; ++row) SendMessageW(color, CB_ADDSTRING, 0, row);

    FitDialogToDpi(dialog, WindowDpi(dialog));
    SendMessageW(corner, CB_SETCURSEL, 0, 0);
    SendMessageW(color, CB_SETCURSEL, 0, 0);

    HANDLE bigIcon = LoadImageW(appInstance, MAKEINTRESOURCEW(IDI_APP), IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                                GetSystemMetrics(SM_CYICON), 0);
    HANDLE smallIcon = LoadImageW(appInstance, MAKEINTRESOURCEW(IDI_APP), IMAGE_ICON, 16, 16, 0);
    SendMessageW(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon));
    SendMessageW(dialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon));

    const int clippable[] = {IDC_IMAGELIST, IDC_MASKNAME};
    AddClippedTextTips(dialog, clippable, sizeof clippable / sizeof clippable[0]);
    DragAcceptFiles(dialog, TRUE);
    if (files) {
        AddImageFiles(dialog, *files);
    }
}

// The icons were loaded for this window alone (not shared): they go with it.
void DestroyWindowIcons(HWND dialog)
{
    for (WPARAM size : {ICON_BIG, ICON_SMALL}) {
        HICON icon = reinterpret_cast<HICON>(SendMessageW(dialog, WM_SETICON, size, 0));
        if (icon) DestroyIcon(icon);
    }
}

void OnModeCommand(HWND dialog, int mode)
{
    const int index = GetSelectedItemIndex(dialog);
    if (index >= 0) SetDocumentItemMode(DialogDocument(dialog), static_cast<size_t>(index), mode);
}

void OnEmbedPngCommand(HWND dialog)
{
    const int index = GetSelectedItemIndex(dialog);
    if (index < 0) return;
    SetDocumentItemPng(DialogDocument(dialog), static_cast<size_t>(index),
                       IsDlgButtonChecked(dialog, IDC_EMBEDPNG) == BST_CHECKED);
}

// Kept PNG bytes written anew when smaller, or kept as they are: the menu item's check.
void OnRecompressCommand(HWND dialog)
{
    const int index = GetSelectedItemIndex(dialog);
    if (index < 0) return;
    ICONDOCUMENT& document = DialogDocument(dialog);
    SetDocumentItemRecompress(document, static_cast<size_t>(index),
                              !(document.items[static_cast<size_t>(index)].flags & ITEM_RECOMPRESS_PNG));
}

void OnColorCommand(HWND dialog)
{
    const int index = GetSelectedItemIndex(dialog);
    if (index < 0) return;
    const int32_t row = static_cast<int32_t>(SendDlgItemMessageW(dialog, IDC_COLOR, CB_GETCURSEL, 0, 0));
    // A cancelled colour dialog leaves the item as it was; the refresh shows its entry again.
    if (row == kCustomColorIndex && !ChooseCustomColor(dialog)) return;
    SetDocumentItemColor(DialogDocument(dialog), static_cast<size_t>(index), row);
}

void OnCornerCommand(HWND dialog)
{
    const int index = GetSelectedItemIndex(dialog);
    if (index < 0) return;
    SetDocumentItemCorner(DialogDocument(dialog), static_cast<size_t>(index),
                          static_cast<int32_t>(SendDlgItemMessageW(dialog, IDC_CORNER, CB_GETCURSEL, 0, 0)));
}

// Every item in the alpha-mask mode needs its mask image before anything is
// written; the first one without shows the user where it is missing.
BOOL CheckAlphaMasks(HWND dialog)
{
    const std::vector<ICONITEM>& items = DialogDocument(dialog).items;
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].mode != MODE_ALPHAMASK || items[i].mask) continue;
        SendDlgItemMessageW(dialog, IDC_IMAGELIST, LB_SETCURSEL, i, 0);
        UpdateControls(dialog);
        SetFocus(GetDlgItem(dialog, IDC_MASKBROWSE));
        ShowFailure(dialog, ItemFailure(items[i].title, static_cast<DWORD>(-IDS_ERR_NOALPHAMASK)));
        return FALSE;
    }
    return TRUE;
}

void OnCreateCommand(HWND dialog)
{
    if (!CheckAlphaMasks(dialog)) return;
    if (!CreateIconFile(dialog)) ShowLastError(dialog);
}

// Exit, Esc and the close box: a list with unsaved work goes only when the user says so.
void CloseMainDialog(HWND dialog)
{
    if (ConfirmDiscardList(dialog)) DestroyWindow(dialog);
}

void OnClearCommand(HWND dialog)
{
    if (!ConfirmDiscardList(dialog)) return;
    ClearImageList(dialog);
    MarkDocumentWritten(DialogDocument(dialog));
}

// Runs the command a WM_COMMAND message gives. True when there was one, and
// the controls must then show what it did; false for a notification that
// asks for nothing.
bool RunControlCommand(HWND dialog, int id, int code)
{
    switch (id) {
    case IDCANCEL: CloseMainDialog(dialog); return false;
    case IDC_CLEAR: OnClearCommand(dialog); return true;
    case IDC_IMAGELIST: return code == LBN_SELCHANGE;
    case IDC_ADD:
        if (!OpenImageFiles(dialog)) ShowLastError(dialog);
        return true;
    case IDC_DELETE: DeleteSelectedItem(dialog); return true;
    case IDC_UP: MoveItemUp(dialog); return true;
    case IDC_DOWN: MoveItemDown(dialog); return true;
    case IDC_PREVIEW:
        if (code != STN_CLICKED || IsDlgButtonChecked(dialog, IDC_MODE_COLOR) != BST_CHECKED) return false;
        PickColorFromPreview(dialog);
        return true;
    case IDC_MODE_EDGE:
    case IDC_MODE_COLOR:
    case IDC_MODE_ALPHAMASK:
    case IDC_MODE_ALPHA:
    case IDC_MODE_OPAQUE: OnModeCommand(dialog, id); return true;
    case IDC_CORNER:
        if (code != CBN_SELCHANGE) return false;
        OnCornerCommand(dialog);
        return true;
    case IDC_COLOR:
        if (code != CBN_SELCHANGE) return false;
        OnColorCommand(dialog);
        return true;
    case IDC_MASKBROWSE: ChooseAlphaMask(dialog); return true;
    case IDC_CREATE: OnCreateCommand(dialog); return true;
    case IDC_EMBEDPNG: OnEmbedPngCommand(dialog); return true;
    case IDC_RECOMPRESS: OnRecompressCommand(dialog); return true;
    case IDC_SIZES:
        if (!MakeStandardSizes(dialog)) ShowLastError(dialog);
        return true;
    case IDC_HOTSPOT:
        if (!SetSelectedItemHotspot(dialog)) ShowLastError(dialog);
        return true;
    default: return false;
    }
}

// Out of memory must not unwind into the system's code that called the
// dialog procedure: the handler stops, and the user is told. False when it stopped so.
template <typename Handler>
bool RunHandler(HWND dialog, Handler handler)
{
    try {
        handler();
        return true;
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        ShowLastError(dialog);
        return false;
    }
}

// Runs a handler that changes the list or its items, then shows the list as
// it now is, also when the handler stopped half way.
template <typename Handler>
void RunCommand(HWND dialog, Handler handler)
{
    HWND focus = GetFocus();
    const bool focusInDialog = focus && IsChild(dialog, focus);
    bool refresh = true;
    if (!RunHandler(dialog, [&] { refresh = handler(); }) || refresh)
        RunHandler(dialog, [&] { UpdateControls(dialog); });
    // A command that disabled the focused control (Down at the bottom, Delete
    // of the last item) hands the focus to the list, where the keyboard can go on.
    if (!focusInDialog || !IsWindow(dialog) || IsWindowEnabled(focus)) return;
    const HWND now = GetFocus();
    if (!now || now == focus)
        SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Control(dialog, IDC_IMAGELIST)), TRUE);
}

}  // namespace

void UpdateControls(HWND dialog) { RefreshControls(dialog); }

void ShowListContextMenu(HWND dialog, HWND window, int x, int y)
{
    HWND list = GetDlgItem(dialog, IDC_IMAGELIST);
    if (window != list) return;

    POINT position = {x, y};
    if (x == -1 && y == -1) {
        RECT rect;
        GetWindowRect(list, &rect);
        position = {rect.left, rect.top};
    } else {
        // A right click selects the item under the mouse exactly as a left
        // click would; below the last item there is nothing to delete.
        POINT client = position;
        ScreenToClient(list, &client);
        const LPARAM at = MAKELPARAM(client.x, client.y);
        if (HIWORD(SendMessageW(list, LB_ITEMFROMPOINT, 0, at)) != 0) return;
        SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(list, WM_LBUTTONUP, MK_LBUTTON, at);
    }

    HMENU menu = LoadMenuW(appInstance, MAKEINTRESOURCEW(IDR_CONTEXTMENU));
    if (!menu) return;
    // Its commands are for the selected item, as the buttons are.
    const UINT enabled = GetSelectedItemIndex(dialog) >= 0 ? MF_ENABLED : MF_GRAYED;
    EnableMenuItem(menu, IDC_SIZES, MF_BYCOMMAND | (IsWindowEnabled(Control(dialog, IDC_SIZES)) ? MF_ENABLED : MF_GRAYED));
    EnableMenuItem(menu, IDC_HOTSPOT, MF_BYCOMMAND | enabled);
    // Offered for an item that keeps PNG bytes as they were read.
    const int index = GetSelectedItemIndex(dialog);
    const ICONITEM* item = index >= 0 ? &DialogDocument(dialog).items[static_cast<size_t>(index)] : nullptr;
    EnableMenuItem(menu, IDC_RECOMPRESS, MF_BYCOMMAND | (item && KeepsPngBytes(*item) ? MF_ENABLED : MF_GRAYED));
    CheckMenuItem(menu, IDC_RECOMPRESS, MF_BYCOMMAND | (item && (item->flags & ITEM_RECOMPRESS_PNG) ? MF_CHECKED : MF_UNCHECKED));
    SetForegroundWindow(dialog);
    TrackPopupMenu(GetSubMenu(menu, 0), TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON, position.x, position.y, 0,
                   dialog, nullptr);
    // The empty message makes the menu close properly when the user clicks elsewhere.
    PostMessageW(dialog, WM_NULL, 0, 0);
    DestroyMenu(menu);
}

INT_PTR CALLBACK MainDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        RunCommand(dialog, [&] {
            InitMainDialog(dialog, reinterpret_cast<MAINDIALOGDATA*>(lParam));
            return true;
        });
        return TRUE;
    case WM_COMMAND:
        RunCommand(dialog, [&] { return RunControlCommand(dialog, LOWORD(wParam), HIWORD(wParam)); });
        return FALSE;
    case WM_MEASUREITEM:
        // Arrives before WM_INITDIALOG, and needs nothing it sets.
        if (wParam != IDC_COLOR) return FALSE;
        MeasureColorItem(dialog, reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
        SetWindowLongPtrW(dialog, DWLP_MSGRESULT, TRUE);
        return TRUE;
    case WM_DRAWITEM:
        if (wParam == IDC_COLOR) DrawColorItem(dialog, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return FALSE;
    case WM_DROPFILES:
        RunCommand(dialog, [&] {
            AddDroppedFiles(dialog, reinterpret_cast<HDROP>(wParam));
            return true;
        });
        return FALSE;
    case WM_NOTIFY:
        AnswerClippedTextTip(reinterpret_cast<const NMHDR*>(lParam));
        return FALSE;
    case WM_CONTEXTMENU:
        ShowListContextMenu(dialog, reinterpret_cast<HWND>(wParam), static_cast<short>(LOWORD(lParam)),
                            static_cast<short>(HIWORD(lParam)));
        return FALSE;
    case WM_SYSCOMMAND:
        // Handled whole: the system's own handling would close the dialog through Exit again.
        if (wParam != SC_CLOSE) return FALSE;
        RunHandler(dialog, [&] { CloseMainDialog(dialog); });
        return TRUE;
    case WM_DPICHANGED: {
        // Moved to a screen of another DPI: the system scales the dialog's
        // units; the rest follows, the previews made again at their new side.
        const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(dialog, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        RunCommand(dialog, [&] {
            FitDialogToDpi(dialog, HIWORD(wParam));
            return true;
        });
        SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 0);
        return TRUE;
    }
    case WM_DESTROY:
        controlHandles.dialog = nullptr;
        DestroyWindowIcons(dialog);
        PostQuitMessage(0);
        return FALSE;
    case WM_NCDESTROY:
        // The list and the combo boxes, which drew with the font, are gone.
        if (GetWindowLongPtrW(dialog, DWLP_USER)) {
            FreeGuiFont(DialogData(dialog).guiFont);
            DialogData(dialog).guiFont = nullptr;
        }
        return FALSE;
    default: return FALSE;
    }
}
