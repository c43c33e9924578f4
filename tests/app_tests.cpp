// tests/app_tests.cpp - the main dialog built from the real resources, the
// error box, the accelerator, the command line and the real program's exits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <cwchar>
#include <fstream>
#include <utility>

#include "window/app_state.h"

#include "document/add_file.h"
#include "document/failure.h"
#include "document/icon_document.h"
#include "document/resource_text.h"
#include "resources/resource.h"
#include "support/bitmaps.h"
#include "support/dialog_fixture.h"
#include "support/test_support.h"
#include "window/error_boxes.h"
#include "window/main_dialog.h"

namespace {

// The five transparency modes, named by the ids of their radio buttons, so that a loop over this
// array can check that exactly the expected one is marked, or that none is.
const int allModes[] = {IDC_MODE_EDGE, IDC_MODE_COLOR, IDC_MODE_ALPHAMASK, IDC_MODE_ALPHA, IDC_MODE_OPAQUE};

TEST_F(MainDialog, InitialisationFillsTheCombos)
{
    HWND corner = GetDlgItem(dialog, IDC_CORNER);
    ASSERT_EQ(SendMessageW(corner, CB_GETCOUNT, 0, 0), 4);
    const wchar_t* names[] = {L"左上", L"左下", L"右上", L"右下"};
    for (int i = 0; i < 4; ++i) {
        wchar_t text[32] = L"";
        SendMessageW(corner, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
        EXPECT_EQ(std::wstring(text), names[i]);
    }
    HWND color = GetDlgItem(dialog, IDC_COLOR);
    ASSERT_EQ(SendMessageW(color, CB_GETCOUNT, 0, 0), 17);
    // Each colour entry must carry its own index as item data, 0 to 16. The tests elsewhere rely
    // on selection, data and an item's colorIndex being the same number.
    for (int i = 0; i <= 16; ++i) EXPECT_EQ(SendMessageW(color, CB_GETITEMDATA, i, 0), i);

    EXPECT_EQ(ControlText(dialog, IDC_MODE_EDGE), L"将边缘像素颜色设为透明色(&P)");
    // WM_GETICON answers 0 when a window has no icon set, so a non-zero answer shows that both
    // sizes were given to the dialog.
    EXPECT_NE(SendMessageW(dialog, WM_GETICON, ICON_BIG, 0), 0);
    EXPECT_NE(SendMessageW(dialog, WM_GETICON, ICON_SMALL, 0), 0);
}

// The handles are taken while the dialog lives and tried again after it is gone. An icon still
// valid by then would be a leak for each dialog opened.
TEST_F(MainDialog, TheWindowsIconsAreDestroyedWithIt)
{
    HICON big = reinterpret_cast<HICON>(SendMessageW(dialog, WM_GETICON, ICON_BIG, 0));
    HICON small = reinterpret_cast<HICON>(SendMessageW(dialog, WM_GETICON, ICON_SMALL, 0));
    ICONINFO info = {};
    for (HICON icon : {big, small}) {
        ASSERT_TRUE(GetIconInfo(icon, &info));
        // GetIconInfo makes new copies of both bitmaps, which belong to the caller. They are
        // deleted here so that the test leaks nothing itself.
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
    }
    // The dialog is taken down by hand in mid-test. The framework calls TearDown once more at the
    // end, so the fixture has to bear a second call.
    TearDown();
    // GetIconInfo fails for a handle whose icon was destroyed. No bitmaps are made in that case,
    // so there is nothing to delete.
    for (HICON icon : {big, small}) EXPECT_FALSE(GetIconInfo(icon, &info));
}

TEST_F(MainDialog, EmptyListLeavesOnlyAddExitAndTheList)
{
    // With no items in the list this is the state after an explicit refresh: the preview, both
    // text fields and the masks are blank, and the combo boxes rest on entry 0 although they are
    // disabled.
    UpdateControls(dialog);
    for (int id : {IDC_IMAGELIST, IDC_ADD, IDCANCEL}) EXPECT_TRUE(Enabled(id)) << id;
    for (int id : {IDC_DELETE, IDC_UP, IDC_DOWN, IDC_CREATE, IDC_CLEAR, IDC_MODE_EDGE, IDC_MODE_COLOR,
                   IDC_MODE_ALPHAMASK, IDC_MODE_ALPHA, IDC_MODE_OPAQUE, IDC_CORNER, IDC_COLOR, IDC_MASKBROWSE,
                   IDC_EMBEDPNG, IDC_SIZES})
        EXPECT_FALSE(Enabled(id)) << id;
    for (int id : allModes) EXPECT_FALSE(Checked(id)) << id;
    EXPECT_EQ(SendDlgItemMessageW(dialog, IDC_PREVIEW, STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
    EXPECT_EQ(ControlText(dialog, IDC_INFO), L"");
    EXPECT_EQ(ControlText(dialog, IDC_MASKNAME), L"");
    EXPECT_EQ(ComboSelection(IDC_CORNER), 0);
    EXPECT_EQ(ComboSelection(IDC_COLOR), 0);
}

TEST_F(MainDialog, UpAndDownFollowThePositionOfTheSelection)
{
    struct Case {
        int count, selection;
        bool up, down;
    };
    // Up needs an item above the selection and Down one below it. With three items, selection 0
    // allows Down alone, 1 allows both and 2 allows Up alone; a single item or no selection (-1)
    // allows neither.
    const Case cases[] = {{1, 0, false, false}, {3, 0, false, true}, {3, 1, true, true}, {3, 2, true, false},
                          {3, -1, false, false}};
    for (const Case& c : cases) {
        // A new dialog for each row keeps the items of the row before from adding to this row's
        // count.
        TearDown();
        SetUp();
        for (int i = 0; i < c.count; ++i) AddItem(L"item", 24);
        Select(c.selection);
        SCOPED_TRACE(testing::Message() << c.count << " items, selection " << c.selection);
        EXPECT_EQ(Enabled(IDC_UP), c.up);
        EXPECT_EQ(Enabled(IDC_DOWN), c.down);
        // Create and Clear depend on the list having items at all, so they stay enabled with
        // selection -1, while Delete and Sizes below need a selected item.
        EXPECT_TRUE(Enabled(IDC_CREATE));
        EXPECT_TRUE(Enabled(IDC_CLEAR));
        EXPECT_EQ(Enabled(IDC_DELETE), c.selection >= 0);
        EXPECT_EQ(Enabled(IDC_SIZES), c.selection >= 0);
    }
}

TEST_F(MainDialog, SelectedItemIsShown)
{
    // AddItem hands back a reference to the item in the document. The fields are set through it
    // before Select, because selecting is what carries them to the controls.
    ICONITEM& item = AddItem(L"photo", 32, IDC_MODE_EDGE, 48, 32);
    item.corner = 3;
    item.colorIndex = 12;
    item.preview = MakeSection(90, 90, 24);
    Select(0);

    EXPECT_EQ(ControlText(dialog, IDC_INFO), L"宽度:\t48\r\n高度:\t32\r\n位深:\t32\r\n热点:\t0, 0\r\n");
    // Handles are compared, not pixels: the static control must show the item's own preview
    // bitmap.
    EXPECT_EQ(SendDlgItemMessageW(dialog, IDC_PREVIEW, STM_GETIMAGE, IMAGE_BITMAP, 0),
              reinterpret_cast<LRESULT>(item.preview));
    EXPECT_EQ(ComboSelection(IDC_CORNER), 3);
    EXPECT_EQ(ComboSelection(IDC_COLOR), 12);
    for (int id : allModes) EXPECT_EQ(Checked(id), id == IDC_MODE_EDGE) << id;
    EXPECT_TRUE(Enabled(IDC_CORNER));
    // The item has a colour index of 12, and the box shows it, yet the box stays disabled because
    // the edge mode uses the corner instead. Values are shown whether or not the mode uses them.
    EXPECT_FALSE(Enabled(IDC_COLOR));
    EXPECT_TRUE(Enabled(IDC_MODE_ALPHA));
    // The test made this bitmap and put it into the item, so the test deletes it.
    DeleteObject(item.preview);
}

// A 24-bit image has no alpha channel to use, so that one mode is barred while the other four
// remain. Moving to the 32-bit item must enable it again, which shows that the state follows the
// selection.
TEST_F(MainDialog, TwentyFourBitImageCannotTakeTheAlphaChannelMode)
{
    AddItem(L"flat", 24);
    AddItem(L"alpha", 32);
    Select(0);
    EXPECT_FALSE(Enabled(IDC_MODE_ALPHA));
    for (int id : {IDC_MODE_EDGE, IDC_MODE_COLOR, IDC_MODE_ALPHAMASK, IDC_MODE_OPAQUE}) EXPECT_TRUE(Enabled(id));
    Select(1);
    EXPECT_TRUE(Enabled(IDC_MODE_ALPHA));
}

TEST_F(MainDialog, ChoosingAModeSetsItsRowOfControlsAndDropsTheMask)
{
    // One row gives a mode and the controls that must be enabled with it: the edge mode has the
    // corner, the colour mode the colour, the alpha mask mode the mask button, and the alpha and
    // opaque modes the PNG box. keepsMask tells whether the mask outlives the click.
    struct Row {
        int mode;
        bool corner, color, maskButton, embedPng, keepsMask;
    };
    const Row rows[] = {
        {IDC_MODE_EDGE, true, false, false, false, false},     {IDC_MODE_COLOR, false, true, false, false, false},
        {IDC_MODE_ALPHAMASK, false, false, true, false, true}, {IDC_MODE_ALPHA, false, false, false, true, false},
        {IDC_MODE_OPAQUE, false, false, false, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode);
        TearDown();
        SetUp();
        // Each round starts in the alpha mask mode with a mask. Clicking that same mode is
        // therefore no change and keeps the mask; the other four clicks are changes and must drop
        // it.
        ICONITEM& item = AddItem(L"masked", 32, IDC_MODE_ALPHAMASK);
        item.corner = 2;
        item.colorIndex = 5;
        // Both bits are set beforehand, so the check of flags after the click would notice either
        // of them being lost with the mode.
        item.flags = ITEM_EMBED_PNG | ITEM_HAS_PNG_DATA;
        item.mask = MakeSection(48, 32, 24);
        item.maskTitle = L"mask.bmp";
        // The handle is kept apart because item.mask becomes null when the mask is dropped.
        // Without this copy the test could not tell a deleted bitmap from one merely forgotten.
        HBITMAP mask = item.mask;
        Select(0);
        EXPECT_EQ(ControlText(dialog, IDC_MASKNAME), L"mask.bmp");

        Click(row.mode);
        EXPECT_EQ(item.mode, row.mode);
        for (int id : allModes) EXPECT_EQ(Checked(id), id == row.mode) << id;
        EXPECT_EQ(Enabled(IDC_CORNER), row.corner);
        EXPECT_EQ(Enabled(IDC_COLOR), row.color);
        EXPECT_EQ(Enabled(IDC_MASKBROWSE), row.maskButton);
        EXPECT_EQ(Enabled(IDC_EMBEDPNG), row.embedPng);
        EXPECT_EQ(Checked(IDC_EMBEDPNG), row.embedPng);  // bit 0 is set, so it shows where it counts
        // Settings that the new mode does not use are kept in the item, so that going back to the
        // earlier mode finds them again.
        EXPECT_EQ(item.corner, 2);
        EXPECT_EQ(item.colorIndex, 5);
        EXPECT_EQ(item.flags, ITEM_EMBED_PNG | ITEM_HAS_PNG_DATA);
        if (row.keepsMask) {
            EXPECT_EQ(item.mask, mask);
            EXPECT_EQ(item.maskTitle, L"mask.bmp");
            EXPECT_EQ(ControlText(dialog, IDC_MASKNAME), L"mask.bmp");
        } else {
            EXPECT_EQ(item.mask, nullptr);
            EXPECT_EQ(GetObjectType(mask), 0u);  // deleted
            EXPECT_EQ(item.maskTitle, L"");
            EXPECT_EQ(ControlText(dialog, IDC_MASKNAME), L"");
        }
    }
}

TEST_F(MainDialog, ARefreshShowsTheItemAndChangesNothingInIt)
{
    // The item holds a mask although its mode is the colour mode. A refresh that treated setting
    // the radio buttons as a choice by the user would drop that mask and be caught here.
    ICONITEM& item = AddItem(L"kept", 24, IDC_MODE_COLOR);
    item.mask = MakeSection(48, 32, 24);
    item.maskTitle = L"old.bmp";
    item.colorIndex = 7;
    item.flags = ITEM_EMBED_PNG;
    // The copy holds the same bitmap handle, not a second bitmap. Comparing handles shows that the
    // mask was not replaced, and GetObjectType that it was not deleted behind the item's back.
    const ICONITEM before = item;
    // The second round comes after the selection was cleared, so the item must also survive being
    // left and shown again.
    for (int i = 0; i < 2; ++i) {
        Select(0);
        UpdateControls(dialog);
        EXPECT_EQ(item.mask, before.mask);
        EXPECT_EQ(GetObjectType(before.mask), static_cast<DWORD>(OBJ_BITMAP));
        EXPECT_EQ(item.maskTitle, L"old.bmp");
        EXPECT_EQ(item.mode, IDC_MODE_COLOR);
        EXPECT_EQ(item.colorIndex, 7);
        EXPECT_EQ(item.flags, static_cast<uint32_t>(ITEM_EMBED_PNG));
        EXPECT_EQ(ControlText(dialog, IDC_MASKNAME), L"old.bmp");
        Select(-1);
    }
}

TEST_F(MainDialog, OnlyAChangeOfModeDropsTheMask)
{
    // The combo boxes change the mode too: to the edge and to the colour mode.
    for (int combo : {IDC_CORNER, IDC_COLOR}) {
        SCOPED_TRACE(combo);
        TearDown();
        SetUp();
        ICONITEM& item = AddItem(L"masked", 24, IDC_MODE_ALPHAMASK);
        item.mask = MakeSection(48, 32, 24);
        item.maskTitle = L"mask.bmp";
        HBITMAP mask = item.mask;
        Select(0);
        // Two commands that leave the mode alone come first: the PNG box and a selection message
        // from the list. The mask must still be there after both.
        Command(IDC_EMBEDPNG);
        Command(IDC_IMAGELIST, LBN_SELCHANGE);
        EXPECT_EQ(item.mask, mask);
        // CB_SETCURSEL does not notify the parent window, so the selection is set first and
        // CBN_SELCHANGE is then sent by hand, as it would follow a user's choice.
        SendDlgItemMessageW(dialog, combo, CB_SETCURSEL, 2, 0);
        Command(combo, CBN_SELCHANGE);
        EXPECT_EQ(item.mode, combo == IDC_CORNER ? IDC_MODE_EDGE : IDC_MODE_COLOR);
        EXPECT_EQ(item.mask, nullptr);
        EXPECT_EQ(GetObjectType(mask), 0u);
        EXPECT_EQ(ControlText(dialog, IDC_MASKNAME), L"");
    }
}

TEST_F(MainDialog, EmbedPngBoxShowsAndChangesBitZeroOnly)
{
    ICONITEM& item = AddItem(L"alpha", 32, IDC_MODE_ALPHA);
    // The item starts with the other bit alone, which must not make the box appear checked. The
    // first click adds ITEM_EMBED_PNG, the second takes it away, and ITEM_HAS_PNG_DATA is there
    // throughout.
    item.flags = ITEM_HAS_PNG_DATA;
    Select(0);
    EXPECT_TRUE(Enabled(IDC_EMBEDPNG));
    EXPECT_FALSE(Checked(IDC_EMBEDPNG));
    Click(IDC_EMBEDPNG);
    EXPECT_EQ(item.flags, ITEM_EMBED_PNG | ITEM_HAS_PNG_DATA);
    Click(IDC_MODE_OPAQUE);  // the bit survives a change of mode
    EXPECT_TRUE(Checked(IDC_EMBEDPNG));
    Click(IDC_EMBEDPNG);
    EXPECT_EQ(item.flags, ITEM_HAS_PNG_DATA);
    // In a mode without PNG embedding the box is both disabled and unchecked.
    Click(IDC_MODE_EDGE);
    EXPECT_FALSE(Enabled(IDC_EMBEDPNG));
    EXPECT_FALSE(Checked(IDC_EMBEDPNG));
}

TEST_F(MainDialog, CornerComboSetsEdgeModeAndCorner)
{
    // The item starts in the opaque mode, so the edge mode seen afterwards can have come from the
    // combo box alone.
    ICONITEM& item = AddItem(L"photo", 24, IDC_MODE_OPAQUE);
    Select(0);
    SendDlgItemMessageW(dialog, IDC_CORNER, CB_SETCURSEL, 2, 0);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_CORNER, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_CORNER)));
    EXPECT_EQ(item.mode, IDC_MODE_EDGE);
    EXPECT_EQ(item.corner, 2);
    // Other notifications of the combo box change nothing.
    SendDlgItemMessageW(dialog, IDC_CORNER, CB_SETCURSEL, 1, 0);
    // The box now stands on entry 1 while the item has corner 2. A handler that ignored the
    // notification code would copy the 1 into the item.
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_CORNER, CBN_DROPDOWN),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_CORNER)));
    EXPECT_EQ(item.corner, 2);
}

TEST_F(MainDialog, CreateStopsAtTheFirstAlphaMaskItemWithoutAMask)
{
    // The fake services record each message box in messageBoxCalls instead of showing it, so the
    // test does not wait for a user.
    ScopedFakeModalServices services;
    // The first item has its mask and must be passed over; the second has none and must stop the
    // command. The reference is used again after another AddItem, so the test relies on items
    // staying in place as the list grows.
    ICONITEM& first = AddItem(L"first", 24, IDC_MODE_ALPHAMASK);
    first.mask = MakeSection(48, 32, 24);
    AddItem(L"second", 24, IDC_MODE_ALPHAMASK);
    Select(0);

    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_CREATE, BN_CLICKED), 0);
    // The selection moved from 0 to 1, so the user is looking at the item that the message names.
    EXPECT_EQ(SendDlgItemMessageW(dialog, IDC_IMAGELIST, LB_GETCURSEL, 0, 0), 1);
    ASSERT_EQ(messageBoxCalls.size(), 1u);
    EXPECT_EQ(messageBoxCalls[0].owner, dialog);
    EXPECT_EQ(messageBoxCalls[0].text, L"\u201Csecond\u201D\uFF1A未指定 alpha 蒙版图像。");  // which of many
    EXPECT_FALSE(messageBoxCalls[0].hasCaption);
    EXPECT_EQ(messageBoxCalls[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
    // The focus is the one noted when the box was called. It must already be on the mask button by
    // then, which needs the item to be selected first, since the button is disabled without one.
    EXPECT_EQ(messageBoxCalls[0].focus, GetDlgItem(dialog, IDC_MASKBROWSE));
    EXPECT_TRUE(Enabled(IDC_MASKBROWSE));
    EXPECT_NE(first.mask, nullptr);
}

TEST_F(MainDialog, DeleteKeyGivesTheDeleteCommandFromEveryControl)
{
    // The vector is static because a window procedure has no way to capture a local variable, and
    // a local class may use static ones.
    static std::vector<int> commands;
    struct Recorder {
        static INT_PTR CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
        {
            if (message == WM_COMMAND) commands.push_back(LOWORD(wParam));
            // The recorder passes each message on, so the dialog behaves as usual. The list is
            // empty here, and the delete command has to be harmless without a selection.
            return MainDialogProc(window, message, wParam, lParam);
        }
    };
    // The dialog procedure is exchanged for the recorder, which sees a command even when its
    // handler does nothing with it.
    SetWindowLongPtrW(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(Recorder::Proc));
    HACCEL accelerators = LoadAcceleratorsW(appInstance, MAKEINTRESOURCEW(IDR_ACCELERATORS));
    ASSERT_NE(accelerators, nullptr);

    int controls = 0;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT), ++controls) {
        // TranslateAcceleratorW sends the command before it returns, so the vector can be compared
        // at once. Clearing it for each child shows that one key press gives exactly one command.
        commands.clear();
        MSG key = {child, WM_KEYDOWN, VK_DELETE, 0x01530001, 0, {0, 0}};
        EXPECT_TRUE(TranslateAcceleratorW(dialog, accelerators, &key)) << GetDlgCtrlID(child);
        EXPECT_EQ(commands, std::vector<int>{IDC_DELETE}) << GetDlgCtrlID(child);
    }
    // The count guards against a loop that ran over too few children. It equals the 23 controls
    // listed in the last test of this file plus the two combo boxes.
    EXPECT_EQ(controls, 25);
    SetWindowLongPtrW(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(MainDialogProc));
}

// Every access key of the dialog is its control's alone, and Alt with it
// reaches that control: a mode is chosen, a button pressed.
TEST_F(MainDialog, EachAccessKeyReachesItsOwnControl)
{
    std::vector<wchar_t> keys;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        const std::wstring text = WindowText(child);
        const size_t amp = text.find(L'&');
        // The character after the ampersand is the access key, so a text ending in (&P) gives p.
        // Keys are lowered because Alt+P and Alt+p are the same key; an ampersand at the very end
        // has no key and is skipped.
        if (amp != std::wstring::npos && amp + 1 < text.size()) keys.push_back(static_cast<wchar_t>(towlower(text[amp + 1])));
    }
    // A sorted copy is searched for neighbours that are equal, and std::unique returns the end if
    // there are none. The keys themselves stay in dialog order for the failure message.
    std::vector<wchar_t> unique = keys;
    std::sort(unique.begin(), unique.end());
    EXPECT_EQ(std::unique(unique.begin(), unique.end()), unique.end()) << Utf8(std::wstring(keys.begin(), keys.end()));

    AddItem(L"a", 24, MODE_OPAQUE);
    Select(0);
    auto alt = [&](wchar_t key) {
        // The message is addressed to the list box, so the dialog manager has to find the control
        // from the letter, wherever the focus is. The queue is pumped afterwards to let any posted
        // click arrive.
        MSG message = {GetDlgItem(dialog, IDC_IMAGELIST), WM_SYSCHAR, key, 0x20000000, 0, {0, 0}};
        EXPECT_TRUE(IsDialogMessageW(dialog, &message));
        PumpMessages();
    };
    alt(L'm');
    EXPECT_EQ(Document().items[0].mode, MODE_ALPHAMASK);
    alt(L'p');
    EXPECT_EQ(Document().items[0].mode, MODE_EDGE);
    int asked = 0;
    answerOpenDialog = [&](LPOPENFILENAMEW) { ++asked; return FALSE; };
    // The item is in the edge mode by now, where the mask button is disabled. The alpha mask mode
    // is chosen first so that the button can be reached.
    alt(L'm');
    alt(L'i');
    EXPECT_EQ(asked, 1);  // the mask button
}

// A title wider than the list can be scrolled to; short ones need no bar.
TEST_F(MainDialog, LongTitlesScrollSideways)
{
    HWND list = GetDlgItem(dialog, IDC_IMAGELIST);
    RECT client;
    GetClientRect(list, &client);
    AddItem(L"a.png", 24);
    Select(0);
    // A client rectangle starts at 0, so client.right is its width. An extent no greater than that
    // leaves nothing to scroll.
    EXPECT_LE(SendMessageW(list, LB_GETHORIZONTALEXTENT, 0, 0), client.right);
    AddItem(L"a very long file name of an icon, with more words than the list can show.ico (256 × 256, PNG)", 24);
    Select(1);
    const LRESULT extent = SendMessageW(list, LB_GETHORIZONTALEXTENT, 0, 0);
    EXPECT_GT(extent, 2 * client.right);
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE;
    ASSERT_TRUE(GetScrollInfo(list, SB_HORZ, &info));
    // nMax is the last position, so the range is nMax + 1 units wide. One pixel of difference is
    // allowed: an extent of 900 needs an nMax of at least 898.
    EXPECT_GE(info.nMax + 1, static_cast<int>(extent) - 1);
    // Gone again: back to no extent beyond the short title's.
    SendMessageW(list, LB_DELETESTRING, 1, 0);
    // The string was removed from the list box alone and the document still has the item. Its
    // title is emptied too, so the long text is left in neither place when Select(0) refreshes the
    // dialog.
    Document().items.back().title.clear();
    Select(0);
    EXPECT_LE(SendMessageW(list, LB_GETHORIZONTALEXTENT, 0, 0), client.right);
}

TEST_F(MainDialog, TheContextMenuSaysWhatItDoes)
{
    HMENU menu = LoadMenuW(appInstance, MAKEINTRESOURCEW(IDR_CONTEXTMENU));
    ASSERT_NE(menu, nullptr);
    wchar_t text[64] = L"";
    // The loaded menu is a bar whose first entry, at position 0, is the popup. The texts are
    // looked up there by command id, so the order of the entries does not matter.
    GetMenuStringW(GetSubMenu(menu, 0), IDC_DELETE, text, 64, MF_BYCOMMAND);
    EXPECT_EQ(std::wstring(text), L"删除这一项(&D)\tDel");
    GetMenuStringW(GetSubMenu(menu, 0), IDC_SIZES, text, 64, MF_BYCOMMAND);
    EXPECT_EQ(std::wstring(text), L"生成标准尺寸(&S)...");
    GetMenuStringW(GetSubMenu(menu, 0), IDC_HOTSPOT, text, 64, MF_BYCOMMAND);
    EXPECT_EQ(std::wstring(text), L"设置热点(&H)...");
    // A menu that belongs to no window is not freed by the system until the program ends, so it is
    // destroyed here.
    DestroyMenu(menu);
}

// Inserts are positional and filled in one pass: what an insert holds is never
// read as a format, and an insert may stand anywhere, or twice.
TEST(Texts, InsertsAreFilledInOnePassByTheirNumbers)
{
    // The cases fix the rules of FormatInserts: a number picks an insert in any order and more
    // than once, %% gives one percent sign, a number beyond the inserts gives nothing, and a
    // percent sign followed by anything else, or by the end, stays as it is.
    const struct {
        const wchar_t* format;
        std::vector<std::wstring> inserts;
        const wchar_t* text;
    } cases[] = {
        {L"“%1”：%2", {L"a%2b%s.png", L"reason %1"}, L"“a%2b%s.png”：reason %1"},
        {L"%2 before %1", {L"one", L"two"}, L"two before one"},
        {L"%1 and %1", {L"x"}, L"x and x"},
        {L"100%% of %1", {L"it"}, L"100% of it"},
        {L"%3 missing", {L"a"}, L" missing"},
        {L"%s %d % %", {L"a"}, L"%s %d % %"},
        {L"trailing %", {}, L"trailing %"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatInserts(c.format, c.inserts), c.text) << Utf8(c.format);
}

// A failure names its subject as the user finds it and puts the reason after it.
TEST(Texts, AFailureNamesItsSubjectAndGivesTheReason)
{
    std::wstring folder = TempFilePath(L"");
    // Cutting after the last backslash leaves the folder with its backslash, so names can be
    // appended directly.
    folder.erase(folder.find_last_of(L'\\') + 1);
    // The paths a and b end in the same name, which makes the title alone ambiguous. The name of c
    // contains %1, which must come through as text and not be filled in.
    const std::wstring a = folder + L"a\\x.png", b = folder + L"b\\x.png", c = folder + L"y%1.png";
    // A file by its title; by its path where another file of the command shares it.
    EXPECT_EQ(FailureText(SubjectFailure(IDS_ERR_NOTANIMAGE, SUBJECT_FILE, c)), L"\u201Cy%1.png\u201D不是有效的图像文件。");
    // The other file of this command is y%1.png, so x.png is unambiguous and the title is enough.
    // In the next check b is also called x.png, and the full path takes its place.
    EXPECT_EQ(FailureText(SubjectFailure(IDS_ERR_NOTANIMAGE, SUBJECT_FILE, a), {a, c}), L"\u201Cx.png\u201D不是有效的图像文件。");
    EXPECT_EQ(FailureText(SubjectFailure(IDS_ERR_NOTANIMAGE, SUBJECT_FILE, a), {a, b}),
              L"\u201C" + a + L"\u201D不是有效的图像文件。");
    // An item by its title, the reason after it, without the system's line break.
    const std::wstring reason = SystemText(ERROR_ACCESS_DENIED);
    ASSERT_FALSE(reason.empty());
    // The system's text ends in a line break. The position of the last other character plus one is
    // the length without it.
    const std::wstring trimmed = reason.substr(0, reason.find_last_not_of(L"\r\n") + 1);
    EXPECT_EQ(FailureText(SubjectFailure(IDS_ERR_ITEMFAILED, SUBJECT_ITEM, L"x.png (16 × 16)", ERROR_ACCESS_DENIED)),
              L"\u201Cx.png (16 × 16)\u201D\uFF1A" + trimmed);
    // A reason can also be one of the program's own strings: its id is negated and stored in the
    // same DWORD that otherwise holds a system error code.
    EXPECT_EQ(FailureText(SubjectFailure(IDS_ERR_ITEMFAILED, SUBJECT_ITEM, L"x.png",
                                         static_cast<DWORD>(-IDS_ERR_NOALPHAMASK))),
              L"\u201Cx.png\u201D\uFF1A未指定 alpha 蒙版图像。");
    // A file to be written by its full path, however it was given.
    wchar_t current[MAX_PATH] = L"";
    GetCurrentDirectoryW(MAX_PATH, current);
    std::wstring full = current;
    // The current directory ends in a backslash only when it is the root of a drive, so one is
    // added just where it is absent.
    if (full.back() != L'\\') full += L'\\';
    EXPECT_EQ(FailureText(SubjectFailure(IDS_ERR_WRITEFAILED, SUBJECT_TARGET, L"out.ico", ERROR_ACCESS_DENIED)),
              L"无法写入\u201C" + full + L"out.ico\u201D\uFF1A" + trimmed);
    // The reason alone keeps the system's text whole.
    EXPECT_EQ(FailureText(ReasonFailure(ERROR_ACCESS_DENIED)), reason);
    // A count goes where its message puts it.
    EXPECT_EQ(FailureText(SkippedEntriesFailure(c.c_str(), 3)), L"\u201Cy%1.png\u201D中有 3 个图标项无法读取，已跳过；其余的已添加。");
}

TEST(ShowLastError, ShowsTheTextForTheValue)
{
    // This test runs without the dialog fixture, so it names the module that holds the resources
    // itself.
    appInstance = GetModuleHandleW(nullptr);
    ScopedFakeModalServices services;
    HWND owner = GetDesktopWindow();

    SetLastError(static_cast<DWORD>(-IDS_ERR_BADIMAGE));
    ShowLastError(owner);
    ASSERT_EQ(messageBoxCalls.size(), 1u);
    EXPECT_EQ(messageBoxCalls[0].text, L"图像文件无效。");
    EXPECT_EQ(messageBoxCalls[0].owner, owner);
    EXPECT_FALSE(messageBoxCalls[0].hasCaption);
    EXPECT_EQ(messageBoxCalls[0].type, static_cast<UINT>(MB_ICONERROR));

    const std::wstring system = SystemText(ERROR_FILE_NOT_FOUND);
    ASSERT_FALSE(system.empty());
    // The expected text is fetched before the error is set, because any system call in between
    // could overwrite the thread's last error.
    SetLastError(ERROR_FILE_NOT_FOUND);
    ShowLastError(owner);
    ASSERT_EQ(messageBoxCalls.size(), 2u);
    EXPECT_EQ(messageBoxCalls[1].text, system);

    // An error value of 0 means that there is nothing to report: no box appears and the count
    // stays at 2.
    SetLastError(0);
    ShowLastError(owner);
    EXPECT_EQ(messageBoxCalls.size(), 2u);

    // Neither the system nor the string table knows these: the number is still
    // shown, also for the number of the string that says so.
    for (DWORD unknown : std::vector<DWORD>{static_cast<DWORD>(-12345), 0x2000ABCDu, static_cast<DWORD>(-10014),
                                            static_cast<DWORD>(-IDS_ERRORCODE)}) {
        SetLastError(unknown);
        ShowLastError(owner);
        ASSERT_FALSE(messageBoxCalls.empty());
        // A result of 0 from find means that the text begins with the number. The value is shown
        // signed, so the first one reads -12345, while 0x2000ABCD reads 536914893.
        EXPECT_EQ(messageBoxCalls.back().text.find(L"错误代码 " + std::to_wstring(static_cast<long>(unknown))), 0u)
            << Utf8(messageBoxCalls.back().text);
    }
    // Two boxes from before and one for each of the four unknown values make six.
    EXPECT_EQ(messageBoxCalls.size(), 6u);
}

TEST(Program, EndsWithExitCodeZeroHoweverItIsClosed)
{
    // The path is quoted because a folder name with blanks would otherwise be split into several
    // arguments.
    const std::wstring exe = L"\"" + BinaryPath(L"Pictavor.exe") + L"\"";
    struct Way {
        const char* name;
        // A plain function pointer is enough, since the lambdas below capture nothing.
        void (*close)(HWND window);
    };
    const Way ways[] = {
        {"close box", [](HWND w) { PostMessageW(w, WM_SYSCOMMAND, SC_CLOSE, 0); }},
        {"Esc key", [](HWND w) { PostMessageW(GetDlgItem(w, IDC_IMAGELIST), WM_KEYDOWN, VK_ESCAPE, 0x00010001); }},
        {"Exit button", [](HWND w) { PostMessageW(GetDlgItem(w, IDCANCEL), BM_CLICK, 0, 0); }},
    };
    for (const Way& way : ways) {
        // Each way needs a process of its own, since the one before has ended.
        RUNNING running;
        ASSERT_TRUE(Start(exe, running)) << way.name;
        EXPECT_EQ(WindowText(running.window), L"Pictavor ver. 2.7");
        way.close(running.window);
        EXPECT_EQ(WaitForExit(running), 0u) << way.name;
    }
}

TEST(Program, QuotedArgumentWithBlanksArrivesAsOneFileName)
{
    wchar_t self[MAX_PATH];
    // The test program starts itself as the child. With --echo-args it writes its arguments to the
    // given file, which lets the test see how the command line was split.
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::wstring out = TempFilePath(L"args.txt");
    RUNNING running;
    std::wstring line = std::wstring(L"\"") + self + L"\" --echo-args \"" + out +
                        L"\" \"Z:\\a folder\\b c.png\" plain.bmp\tlast \"Z:\\图标 🎨\\아이콘.png\" \"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    // CreateProcessW may write into the command line, so it gets the string's own buffer and not a
    // constant.
    ASSERT_TRUE(CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                               &running.process));
    // The file is complete once the child has ended, so it is read after the wait and deleted
    // after the reading.
    ASSERT_EQ(WaitForExit(running), 0u);
    std::vector<unsigned char> bytes = ReadWholeFile(out);
    DeleteFileW(out.c_str());
    // The arguments come back one to a line, without the program's name. The quoted blank stays
    // inside its argument, the tab separates two of them, and the empty pair of quotes gives the
    // empty last line.
    EXPECT_EQ(FromUtf8(std::string(bytes.begin(), bytes.end())),
              L"--echo-args\n" + out + L"\nZ:\\a folder\\b c.png\nplain.bmp\nlast\nZ:\\图标 🎨\\아이콘.png\n\n");
}

// The tests run under several locales (CTest runs them again under code pages
// 1252 and 932): an ANSI call left in the program shows as question marks or
// a name that is not found under any but 936.
TEST(Program, RunsUnderTheCodePageOfItsLocale)
{
    wchar_t locale[64] = L"";
    if (!GetEnvironmentVariableW(L"LC_ALL", locale, 64)) GTEST_SKIP() << "LC_ALL is not set";
    const struct {
        const wchar_t* name;
        UINT codePage;
    } locales[] = {{L"zh_CN", 936}, {L"en_US", 1252}, {L"ja_JP", 932}};
    // Zero stands for a locale that is not in the table, and the assertion after the loop stops
    // the test in that case.
    UINT expected = 0;
    // Comparing five characters covers the language and country and leaves out any suffix, so
    // ja_JP.UTF-8 counts as ja_JP and expects 932.
    for (const auto& l : locales)
        if (std::wcsncmp(locale, l.name, 5) == 0) expected = l.codePage;
    ASSERT_NE(expected, 0u) << "a locale the tests do not know: " << Utf8(locale);
    EXPECT_EQ(GetACP(), expected);

    // A program started from here runs under the same code page.
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::wstring out = TempFilePath(L"code-page.txt");
    std::wstring line = L"\"" + std::wstring(self) + L"\" --code-page \"" + out + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    RUNNING running;
    ASSERT_TRUE(CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                               &running.process));
    ASSERT_EQ(WaitForExit(running), 0u);
    const std::vector<unsigned char> bytes = ReadWholeFile(out);
    DeleteFileW(out.c_str());
    // The child writes its code page as a decimal number and nothing else, so the whole file is
    // compared, for example with 936.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), std::to_string(expected));
}

TEST(Program, ShowsTheSameChineseTextsOnEverySystemLocale)
{
    RUNNING running;
    ASSERT_TRUE(Start(L"\"" + BinaryPath(L"Pictavor.exe") + L"\"", running));
    HWND main = running.window;
    EXPECT_EQ(WindowText(main), L"Pictavor ver. 2.7");

    // Every button and static control, read back in UTF-16; the combo boxes
    // show their selected entry, read below.
    std::vector<std::pair<int, std::wstring>> shown;
    for (HWND child = GetWindow(main, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t kind[32] = L"";
        GetClassNameW(child, kind, 32);
        // Ids are 16 bits: the static controls' -1 comes back as 0xFFFF.
        const int id = static_cast<short>(GetDlgCtrlID(child));
        // Window class names do not depend on upper or lower case, so the comparison ignores it.
        if (lstrcmpiW(kind, L"ComboBox") != 0) shown.emplace_back(id, WindowText(child));
    }
    // The texts of a program just started, with nothing in its list: the list box, the preview,
    // the image properties and the mask name are therefore empty.
    std::vector<std::pair<int, std::wstring>> expected = {
        {IDC_STATIC, L"图片列表(&L)："},
        {IDC_IMAGELIST, L""},
        {IDC_ADD, L"添加(&A)..."},
        {IDC_DELETE, L"删除(&D)"},
        {IDC_UP, L"↑"},
        {IDC_DOWN, L"↓"},
        {IDC_SIZES, L"尺寸(&S)..."},
        {IDC_STATIC, L"预览"},
        {IDC_PREVIEW, L""},
        {IDC_STATIC, L"图像属性"},
        {IDC_INFO, L""},
        {IDC_STATIC, L"透明处理"},
        {IDC_MODE_EDGE, L"将边缘像素颜色设为透明色(&P)"},
        {IDC_MODE_COLOR, L"指定透明颜色(&T)"},
        {IDC_MODE_ALPHAMASK, L"使用 Alpha 蒙版图像(&M)"},
        {IDC_MODE_ALPHA, L"使用 Alpha 通道(&N)"},
        {IDC_EMBEDPNG, L"以 PNG 格式嵌入(&G)"},
        {IDC_MODE_OPAQUE, L"不透明(&O)"},
        {IDC_MASKBROWSE, L"Alpha 蒙版图像(&I)..."},
        {IDC_MASKNAME, L""},
        {IDC_CREATE, L"创建(&E)"},
        {IDC_CLEAR, L"清除(&C)"},
        {IDCANCEL, L"退出(&X)"},
    };
    // Both lists are sorted by id and then by text. The order of the controls in the dialog then
    // does not matter, and the four static labels that share one id are told apart by their texts.
    std::sort(shown.begin(), shown.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(shown, expected);

    HWND corner = GetDlgItem(main, IDC_CORNER);
    const wchar_t* names[] = {L"左上", L"左下", L"右上", L"右下"};
    ASSERT_EQ(SendMessageW(corner, CB_GETCOUNT, 0, 0), 4);
    for (int i = 0; i < 4; ++i) {
        wchar_t text[32] = L"";
        // The combo box belongs to another process. For this message the system itself carries the
        // text across, so a local buffer can be passed.
        SendMessageW(corner, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
        EXPECT_EQ(std::wstring(text), names[i]);
    }
    PostMessageW(main, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(WaitForExit(running), 0u);
}

}  // namespace
