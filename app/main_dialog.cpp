// app/main_dialog.cpp
#include "app/main_dialog.h"

#include <cstdio>
#include <new>

#include "app/add_files.h"
#include "app/alpha_mask.h"
#include "app/color_combo.h"
#include "app/app_state.h"
#include "app/create_icon.h"
#include "app/edge_radio.h"
#include "app/list_commands.h"
#include "app/resources/resource.h"
#include "app/show_last_error.h"
#include "app/string_box.h"
#include "model/colors.h"
#include "model/image_list.h"

// Turns the dialog's messages into changes of imageList and shows the selected item in the
// controls. MainDialogProc hands commands to OnCommand, whose handlers look up the selected item
// through SelectedItem and write the user's choice into it. UpdateControls goes the other way and
// sets the controls from the list box's selection and the item at that index. Both directions rest
// on list box and imageList having the same order, and on an item's mode being the id of its radio
// button, which the assertion below holds at compile time.
static_assert(MODE_EDGE == IDC_MODE_EDGE && MODE_COLOR == IDC_MODE_COLOR && MODE_ALPHAMASK == IDC_MODE_ALPHAMASK &&
                  MODE_ALPHA == IDC_MODE_ALPHA && MODE_OPAQUE == IDC_MODE_OPAQUE,
              "an item's mode is the id of its radio button");

namespace {

// Must name each mode radio button: RefreshControls checks the one whose id is the item's mode and
// clears the others by walking this array.
const int modeIds[] = {IDC_MODE_EDGE, IDC_MODE_COLOR, IDC_MODE_ALPHAMASK, IDC_MODE_ALPHA, IDC_MODE_OPAQUE};

// What a mode enables; the mask image is kept in the alpha-mask mode only.
// Choosing a mode and UpdateControls both read these rows.
struct MODEROW {
    int mode;
    bool corner, color, maskButton, embedPng;
};
const MODEROW modeTable[] = {
    {MODE_EDGE, true, false, false, false},     {MODE_COLOR, false, true, false, false},
    {MODE_ALPHAMASK, false, false, true, false}, {MODE_ALPHA, false, false, false, true},
    {MODE_OPAQUE, false, false, false, true},
};
// Stands in for a mode without a row in modeTable: it enables nothing, and with maskButton false
// the item's mask is dropped as well.
const MODEROW noMode = {0, false, false, false, false};

void EnableItem(HWND dialog, int id, bool enable) { EnableWindow(GetDlgItem(dialog, id), enable); }

// Setting a radio button's check costs Wine a change of its style each time,
// even when the check stays as it was; only a change is sent.
void CheckItem(HWND dialog, int id, bool checked)
{
    // The state is compared with what the button reports now, so refreshing an unchanged item
    // sends no BM_SETCHECK at all.
    const UINT state = checked ? BST_CHECKED : BST_UNCHECKED;
    if (IsDlgButtonChecked(dialog, id) != state) CheckDlgButton(dialog, id, state);
}

// The reference is to a table that lives as long as the program, so callers may keep it. An
// unknown mode falls through to noMode instead of failing.
const MODEROW& ModeRow(int mode)
{
    for (const MODEROW& row : modeTable)
        if (row.mode == mode) return row;
    return noMode;
}

// Enables the controls that depend on the mode.
void EnableModeControls(HWND dialog, const MODEROW& row)
{
    EnableItem(dialog, IDC_CORNER, row.corner);
    EnableItem(dialog, IDC_COLOR, row.color);
    EnableItem(dialog, IDC_MASKBROWSE, row.maskButton);
}

// Gives a pointer into imageList itself, so writes change the listed item. Use it before items are
// added, removed or moved; null means that nothing is selected.
LISTITEM* SelectedItem(HWND dialog)
{
    const int index = GetSelectedItemIndex(dialog);
    return index >= 0 ? &imageList[index] : nullptr;
}

void DropMaskImage(HWND dialog, LISTITEM& item)
{
    DropItemMask(item);
    SetDlgItemTextA(dialog, IDC_MASKNAME, "");
}

void SetEmbedPngBox(HWND dialog, const LISTITEM& item, bool enabled)
{
    // The box is checked only when the mode allows embedding and the item's flag is set. The flag
    // itself is not touched: an item with ITEM_EMBED_PNG that goes from MODE_ALPHA to MODE_EDGE
    // shows an empty, disabled box, and shows the check again on its return.
    EnableItem(dialog, IDC_EMBEDPNG, enabled);
    CheckItem(dialog, IDC_EMBEDPNG, enabled && (item.flags & ITEM_EMBED_PNG));
}

void InitMainDialog(HWND dialog)
{
    mainDialog = dialog;

    HWND corner = GetDlgItem(dialog, IDC_CORNER);
    HWND color = GetDlgItem(dialog, IDC_COLOR);
    for (const char* name : cornerNames) SendMessageA(corner, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    // The colour combo box holds no strings: each entry's data is its row of the colour table.
    for (int row = 0; row <= 16; ++row) SendMessageA(color, CB_ADDSTRING, 0, row);

    // A stock object belongs to the system, so the font is never deleted here.
    const WPARAM font = reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT));
    for (int id : {IDC_IMAGELIST, IDC_CORNER, IDC_COLOR}) SendDlgItemMessageA(dialog, id, WM_SETFONT, font, TRUE);
    SendMessageA(corner, CB_SETCURSEL, 0, 0);
    SendMessageA(color, CB_SETCURSEL, 0, 0);

    HWND edgeRadio = GetDlgItem(dialog, IDC_MODE_EDGE);
    // Puts the radio button behind the corner combo box in the Z order; the flags leave its
    // position, size and the active window alone.
    SetWindowPos(edgeRadio, corner, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // The old procedure is kept because WM_DESTROY puts it back.
    edgeRadioOldProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(edgeRadio, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(EdgeRadioProc)));
    InvalidateRect(corner, nullptr, TRUE);
    UpdateWindow(corner);

    // Nothing is listed yet, so this brings the controls to their state for no selection.
    UpdateControls(dialog);

    HANDLE bigIcon = LoadImageA(appInstance, MAKEINTRESOURCEA(IDI_APP), IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                                GetSystemMetrics(SM_CYICON), 0);
    HANDLE smallIcon = LoadImageA(appInstance, MAKEINTRESOURCEA(IDI_APP), IMAGE_ICON, 16, 16, 0);
    SendMessageA(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon));
    SendMessageA(dialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon));

    // Files come last, when the combo boxes are filled and the controls are in their starting
    // state.
    DragAcceptFiles(dialog, TRUE);
    for (const std::string& file : GetCommandLineFiles()) AddImageFile(dialog, file.c_str());
}

void OnModeCommand(HWND dialog, int mode)
{
    LISTITEM* item = SelectedItem(dialog);
    if (!item) return;
    const MODEROW& row = ModeRow(mode);
    // The id of the clicked button is stored as it is, since it equals the MODE_ value.
    item->mode = mode;
    EnableModeControls(dialog, row);
    // Leaving the alpha-mask mode gives the mask up, so coming back to it means choosing the mask
    // image again.
    if (!row.maskButton) DropMaskImage(dialog, *item);
    SetEmbedPngBox(dialog, *item, row.embedPng);
}

void OnEmbedPngCommand(HWND dialog)
{
    LISTITEM* item = SelectedItem(dialog);
    if (!item) return;
    if (IsDlgButtonChecked(dialog, IDC_EMBEDPNG) == BST_CHECKED)
        item->flags |= ITEM_EMBED_PNG;
    else
        item->flags &= ~ITEM_EMBED_PNG;
}

void OnColorCommand(HWND dialog)
{
    LISTITEM* item = SelectedItem(dialog);
    if (!item) return;
    item->mode = MODE_COLOR;
    item->colorIndex = static_cast<int32_t>(SendDlgItemMessageA(dialog, IDC_COLOR, CB_GETCURSEL, 0, 0));
    // The index is stored before the colour dialog opens, so the item already stands on the custom
    // entry while the user chooses.
    if (item->colorIndex == kCustomColorIndex) ChooseCustomColor(dialog);
}

void OnCornerCommand(HWND dialog)
{
    LISTITEM* item = SelectedItem(dialog);
    if (!item) return;
    // Choosing a corner also sets the mode that uses it.
    item->mode = MODE_EDGE;
    item->corner = static_cast<int32_t>(SendDlgItemMessageA(dialog, IDC_CORNER, CB_GETCURSEL, 0, 0));
}

// Every item in the alpha-mask mode needs its mask image before anything is
// written; the first one without shows the user where it is missing.
BOOL CheckAlphaMasks(HWND dialog)
{
    for (size_t i = 0; i < imageList.size(); ++i) {
        if (imageList[i].mode != MODE_ALPHAMASK || imageList[i].mask) continue;
        // LB_SETCURSEL sends no LBN_SELCHANGE, so the controls have to be refreshed by hand.
        SendDlgItemMessageA(dialog, IDC_IMAGELIST, LB_SETCURSEL, i, 0);
        UpdateControls(dialog);
        // Follows the refresh, which enables the button for this item's mode; a disabled window
        // can't take the focus.
        SetFocus(GetDlgItem(dialog, IDC_MASKBROWSE));
        ShowStringBox(dialog, IDS_ERR_NOALPHAMASK);
        return FALSE;
    }
    return TRUE;
}

void OnCreateCommand(HWND dialog)
{
    // CheckAlphaMasks has already told the user what is missing, so there is no second message.
    if (!CheckAlphaMasks(dialog)) return;
    if (!CreateIconFile(dialog)) ShowLastError(dialog);
}

// The button cases ignore `code`, so a menu entry or an accelerator with the same id runs the same
// command. List box, combo boxes and preview send several notifications and are filtered by it.
void OnCommand(HWND dialog, int id, int code)
{
    switch (id) {
    // The dialog is modeless, made by CreateDialogParamW, so it is closed with DestroyWindow and
    // not EndDialog.
    case IDCANCEL: DestroyWindow(dialog); break;
    case IDC_CLEAR: ClearImageList(dialog); break;
    case IDC_IMAGELIST:
        if (code == LBN_SELCHANGE) UpdateControls(dialog);
        break;
    case IDC_ADD:
        if (!OpenImageFiles(dialog)) ShowLastError(dialog);
        break;
    case IDC_DELETE: DeleteSelectedItem(dialog); break;
    case IDC_UP: MoveItemUp(dialog); break;
    case IDC_DOWN: MoveItemDown(dialog); break;
    case IDC_PREVIEW:
        // A click on the preview picks a colour only while the colour mode is checked; in other
        // modes it does nothing.
        if (code == STN_CLICKED && IsDlgButtonChecked(dialog, IDC_MODE_COLOR) == BST_CHECKED)
            PickColorFromPreview(dialog);
        break;
    case IDC_MODE_EDGE:
    case IDC_MODE_COLOR:
    case IDC_MODE_ALPHAMASK:
    case IDC_MODE_ALPHA:
    case IDC_MODE_OPAQUE: OnModeCommand(dialog, id); break;
    case IDC_CORNER:
        if (code == CBN_SELCHANGE) OnCornerCommand(dialog);
        break;
    case IDC_COLOR:
        if (code == CBN_SELCHANGE) OnColorCommand(dialog);
        break;
    case IDC_MASKBROWSE: ChooseAlphaMask(dialog); break;
    case IDC_CREATE: OnCreateCommand(dialog); break;
    case IDC_EMBEDPNG: OnEmbedPngCommand(dialog); break;
    default: break;
    }
}

}  // namespace

int GetSelectedItemIndex(HWND dialog)
{
    // LB_GETCURSEL gives LB_ERR, which is -1, when nothing is selected; the signed LRESULT lets
    // the test below catch it.
    const LRESULT index = SendDlgItemMessageA(dialog, IDC_IMAGELIST, LB_GETCURSEL, 0, 0);
    // The list box and the list hold the same items; an index outside the list counts as none.
    return index >= 0 && static_cast<size_t>(index) < imageList.size() ? static_cast<int>(index) : -1;
}

namespace {

// Sets the controls in two stages: first those that depend on the list box's count and selection,
// then those that depend on the item. Without a selected item the second stage clears and disables
// them and returns early.
void RefreshControls(HWND dialog)
{
    HWND list = GetDlgItem(dialog, IDC_IMAGELIST);
    const LRESULT selection = SendMessageA(list, LB_GETCURSEL, 0, 0);
    const LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);

    if (count != LB_ERR) {
        // Up needs an item above and Down one below. With 3 items, selection 0 gives Up off and
        // Down on (0 < 2); selection 2 gives Up on and Down off.
        EnableItem(dialog, IDC_UP, selection != LB_ERR && selection > 0);
        EnableItem(dialog, IDC_DOWN, selection != LB_ERR && selection < count - 1);
    }
    EnableItem(dialog, IDC_CREATE, count != LB_ERR && count > 0);
    EnableItem(dialog, IDC_CLEAR, count != LB_ERR && count > 0);

    const int index = GetSelectedItemIndex(dialog);
    if (index < 0) {
        for (int id : {IDC_DELETE, IDC_MODE_EDGE, IDC_CORNER, IDC_MODE_COLOR, IDC_COLOR, IDC_MODE_ALPHAMASK,
                       IDC_MODE_ALPHA, IDC_MASKBROWSE, IDC_MODE_OPAQUE, IDC_EMBEDPNG})
            EnableItem(dialog, id, false);
        // A null bitmap takes the last item's picture off the preview.
        SendDlgItemMessageA(dialog, IDC_PREVIEW, STM_SETIMAGE, IMAGE_BITMAP, 0);
        SendDlgItemMessageA(dialog, IDC_CORNER, CB_SETCURSEL, 0, 0);
        SendDlgItemMessageA(dialog, IDC_COLOR, CB_SETCURSEL, 0, 0);
        SetDlgItemTextA(dialog, IDC_INFO, "");
        SetDlgItemTextA(dialog, IDC_MASKNAME, "");
        for (int id : modeIds) CheckItem(dialog, id, false);
        return;
    }

    LISTITEM& item = imageList[static_cast<size_t>(index)];
    // Only the controls that any item can use are enabled here. The alpha mode waits for the bit
    // depth below, and corner, colour, mask button and embed box for the mode's row.
    for (int id : {IDC_DELETE, IDC_MODE_EDGE, IDC_MODE_COLOR, IDC_MODE_ALPHAMASK, IDC_MODE_OPAQUE})
        EnableItem(dialog, id, true);
    SendDlgItemMessageA(dialog, IDC_PREVIEW, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(item.preview));
    for (int id : modeIds) CheckItem(dialog, id, id == item.mode);
    SendDlgItemMessageA(dialog, IDC_CORNER, CB_SETCURSEL, item.corner, 0);
    SendDlgItemMessageA(dialog, IDC_COLOR, CB_SETCURSEL, item.colorIndex, 0);

    BITMAP bitmap = {};
    GetObjectA(item.image, sizeof bitmap, &bitmap);
    char format[128] = "";
    char info[128] = "";
    // The format comes from the string table and must fit the three int arguments below: width,
    // height and bits per pixel. If it can't be loaded it stays empty, and so does the info line.
    LoadStringA(appInstance, IDS_IMAGEINFO, format, sizeof format);
    std::snprintf(info, sizeof info, format, static_cast<int>(bitmap.bmWidth), static_cast<int>(bitmap.bmHeight),
                  static_cast<int>(bitmap.bmBitsPixel));
    SetDlgItemTextA(dialog, IDC_INFO, info);

    // Only a 32-bit bitmap has room for an alpha channel; for a 24-bit image the button is
    // disabled.
    EnableItem(dialog, IDC_MODE_ALPHA, bitmap.bmBitsPixel == 32);
    const MODEROW& row = ModeRow(item.mode);
    EnableModeControls(dialog, row);
    // A refresh can change the item: a mask left over in another mode is dropped here, before its
    // title is shown.
    if (!row.maskButton) DropItemMask(item);
    SetEmbedPngBox(dialog, item, row.embedPng);
    SetDlgItemTextA(dialog, IDC_MASKNAME, item.maskTitle.c_str());
}

}  // namespace

void UpdateControls(HWND dialog)
{
    // Every control would paint itself at each change, a round trip to the
    // display each time; the window is drawn once, afterwards, instead.
    const bool visible = IsWindowVisible(dialog) != FALSE;
    // Skipped for a hidden window, as during WM_INITDIALOG: WM_SETREDRAW with TRUE would mark it
    // visible before wWinMain shows it.
    if (visible) SendMessageA(dialog, WM_SETREDRAW, FALSE, 0);
    RefreshControls(dialog);
    if (visible) {
        SendMessageA(dialog, WM_SETREDRAW, TRUE, 0);
        // Turning redraw on again paints nothing by itself, so the dialog and its children are
        // invalidated here.
        RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    }
}

void ShowListContextMenu(HWND dialog, HWND window, int x, int y)
{
    HWND list = GetDlgItem(dialog, IDC_IMAGELIST);
    // WM_CONTEXTMENU also reaches the dialog for its other controls; those get no menu.
    if (window != list) return;

    POINT position = {x, y};
    // From the keyboard there is no mouse position, so the menu opens at the list box's top left
    // corner and the selection stays.
    if (x == -1 && y == -1) {
        RECT rect;
        GetWindowRect(list, &rect);
        position = {rect.left, rect.top};
    } else {
        // A right click selects the item under the mouse exactly as a left click would.
        POINT client = position;
        ScreenToClient(list, &client);
        const LPARAM at = MAKELPARAM(client.x, client.y);
        // Both messages are sent, not posted, so the list box has handled the click and its
        // LBN_SELCHANGE has refreshed the controls before the menu opens.
        SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageA(list, WM_LBUTTONUP, MK_LBUTTON, at);
    }

    HMENU menu = LoadMenuA(appInstance, MAKEINTRESOURCEA(IDR_CONTEXTMENU));
    if (!menu) return;
    // The menu's owner must be the foreground window, or a click elsewhere would not close the
    // menu.
    SetForegroundWindow(dialog);
    // The loaded resource is a menu bar; its first submenu is the popup. The chosen entry comes
    // back to the dialog as WM_COMMAND and runs through OnCommand.
    TrackPopupMenu(GetSubMenu(menu, 0), TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON, position.x, position.y, 0,
                   dialog, nullptr);
    // The empty message makes the menu close properly when the user clicks elsewhere.
    PostMessageA(dialog, WM_NULL, 0, 0);
    // The menu belongs to no window, so nothing else would free it.
    DestroyMenu(menu);
}

namespace {

// Out of memory must not unwind into the system's code that called the
// dialog procedure: the handler stops, and the user is told.
template <typename Handler>
void RunHandler(HWND dialog, Handler handler)
{
    try {
        handler();
    } catch (const std::bad_alloc&) {
        // ShowLastError reads the thread's last error, so it is set just before. What the handler
        // had done before the throw stays done.
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        ShowLastError(dialog);
    }
}

}  // namespace

INT_PTR CALLBACK MainDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: RunHandler(dialog, [&] { InitMainDialog(dialog); }); return TRUE;
    case WM_COMMAND: RunHandler(dialog, [&] { OnCommand(dialog, LOWORD(wParam), HIWORD(wParam)); }); return FALSE;
    case WM_MEASUREITEM:
        // Arrives before WM_INITDIALOG, and needs nothing it sets.
        if (wParam != IDC_COLOR) return FALSE;
        MeasureColorItem(reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
        // A dialog procedure's own return value only says that the message was handled; the result
        // for the sender goes into DWLP_MSGRESULT.
        SetWindowLongPtrA(dialog, DWLP_MSGRESULT, TRUE);
        return TRUE;
    case WM_DRAWITEM:
        if (wParam == IDC_COLOR) DrawColorItem(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return FALSE;
    case WM_DROPFILES:
        RunHandler(dialog, [&] { AddDroppedFiles(dialog, reinterpret_cast<HDROP>(wParam)); });
        return FALSE;
    case WM_CONTEXTMENU:
        // The casts keep the sign: the keyboard's -1 arrives as 0xFFFF, which would read as 65535
        // without them, and screens left of or above the primary one have negative coordinates.
        ShowListContextMenu(dialog, reinterpret_cast<HWND>(wParam), static_cast<short>(LOWORD(lParam)),
                            static_cast<short>(HIWORD(lParam)));
        return FALSE;
    case WM_SYSCOMMAND:
        if (wParam == SC_CLOSE) DestroyWindow(dialog);
        return FALSE;
    case WM_DESTROY:
        // The dialog gets WM_DESTROY before its children are destroyed, so the radio button still
        // exists and ends its life with its own procedure.
        SetWindowLongPtrA(GetDlgItem(dialog, IDC_MODE_EDGE), GWLP_WNDPROC,
                          reinterpret_cast<LONG_PTR>(edgeRadioOldProc));
        // Ends the message loop in wWinMain.
        PostQuitMessage(0);
        return FALSE;
    default: return FALSE;
    }
}
