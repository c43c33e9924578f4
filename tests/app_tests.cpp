// tests/app_tests.cpp - the main dialog built from the real resources, the
// error box, the accelerator, the command line and the real program's exits.
#include <gtest/gtest.h>

#include <fstream>

#include "app/app_state.h"
#include "app/main_dialog.h"
#include "app/resources/resource.h"
#include "app/show_last_error.h"
#include "model/image_list.h"
#include "support/bitmaps.h"
#include "support/dialog_fixture.h"
#include "support/test_support.h"

namespace {

const int allModes[] = {IDC_MODE_EDGE, IDC_MODE_COLOR, IDC_MODE_ALPHAMASK, IDC_MODE_ALPHA, IDC_MODE_OPAQUE};

TEST_F(MainDialog, InitialisationFillsTheCombosAndSubclassesTheEdgeButton)
{
    HWND corner = GetDlgItem(dialog, IDC_CORNER);
    ASSERT_EQ(SendMessageA(corner, CB_GETCOUNT, 0, 0), 4);
    const char* names[] = {"左上", "左下", "右上", "右下"};
    for (int i = 0; i < 4; ++i) {
        char text[32] = "";
        SendMessageA(corner, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
        EXPECT_EQ(text, Ansi(names[i]));
    }
    HWND color = GetDlgItem(dialog, IDC_COLOR);
    ASSERT_EQ(SendMessageA(color, CB_GETCOUNT, 0, 0), 17);
    for (int i = 0; i <= 16; ++i) EXPECT_EQ(SendMessageA(color, CB_GETITEMDATA, i, 0), i);

    HWND edge = GetDlgItem(dialog, IDC_MODE_EDGE);
    EXPECT_NE(edgeRadioOldProc, nullptr);
    EXPECT_NE(GetWindowLongPtrA(edge, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(edgeRadioOldProc));
    EXPECT_EQ(GetWindow(corner, GW_HWNDNEXT), edge);  // the radio button lies behind the combo box
    EXPECT_EQ(ControlText(dialog, IDC_MODE_EDGE), Ansi("　　　　　　　将边缘像素颜色设为透明色(&P)"));
    EXPECT_NE(SendMessageA(dialog, WM_GETICON, ICON_BIG, 0), 0);
    EXPECT_NE(SendMessageA(dialog, WM_GETICON, ICON_SMALL, 0), 0);
}

TEST_F(MainDialog, EmptyListLeavesOnlyAddExitAndTheList)
{
    UpdateControls(dialog);
    for (int id : {IDC_IMAGELIST, IDC_ADD, IDCANCEL}) EXPECT_TRUE(Enabled(id)) << id;
    for (int id : {IDC_DELETE, IDC_UP, IDC_DOWN, IDC_CREATE, IDC_CLEAR, IDC_MODE_EDGE, IDC_MODE_COLOR,
                   IDC_MODE_ALPHAMASK, IDC_MODE_ALPHA, IDC_MODE_OPAQUE, IDC_CORNER, IDC_COLOR, IDC_MASKBROWSE,
                   IDC_EMBEDPNG})
        EXPECT_FALSE(Enabled(id)) << id;
    for (int id : allModes) EXPECT_FALSE(Checked(id)) << id;
    EXPECT_EQ(SendDlgItemMessageA(dialog, IDC_PREVIEW, STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
    EXPECT_EQ(ControlText(dialog, IDC_INFO), "");
    EXPECT_EQ(ControlText(dialog, IDC_MASKNAME), "");
    EXPECT_EQ(ComboSelection(IDC_CORNER), 0);
    EXPECT_EQ(ComboSelection(IDC_COLOR), 0);
}

TEST_F(MainDialog, UpAndDownFollowThePositionOfTheSelection)
{
    struct Case {
        int count, selection;
        bool up, down;
    };
    const Case cases[] = {{1, 0, false, false}, {3, 0, false, true}, {3, 1, true, true}, {3, 2, true, false},
                          {3, -1, false, false}};
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        for (int i = 0; i < c.count; ++i) AddItem("item", 24);
        Select(c.selection);
        SCOPED_TRACE(testing::Message() << c.count << " items, selection " << c.selection);
        EXPECT_EQ(Enabled(IDC_UP), c.up);
        EXPECT_EQ(Enabled(IDC_DOWN), c.down);
        EXPECT_TRUE(Enabled(IDC_CREATE));
        EXPECT_TRUE(Enabled(IDC_CLEAR));
        EXPECT_EQ(Enabled(IDC_DELETE), c.selection >= 0);
    }
}

TEST_F(MainDialog, SelectedItemIsShown)
{
    LISTITEM& item = AddItem("photo", 32, IDC_MODE_EDGE, 48, 32);
    item.corner = 3;
    item.colorIndex = 12;
    item.preview = MakeSection(90, 90, 24);
    Select(0);

    EXPECT_EQ(ControlText(dialog, IDC_INFO), Ansi("宽度:\t48\r\n高度:\t32\r\n位深:\t32\r\n"));
    EXPECT_EQ(SendDlgItemMessageA(dialog, IDC_PREVIEW, STM_GETIMAGE, IMAGE_BITMAP, 0),
              reinterpret_cast<LRESULT>(item.preview));
    EXPECT_EQ(ComboSelection(IDC_CORNER), 3);
    EXPECT_EQ(ComboSelection(IDC_COLOR), 12);
    for (int id : allModes) EXPECT_EQ(Checked(id), id == IDC_MODE_EDGE) << id;
    EXPECT_TRUE(Enabled(IDC_CORNER));
    EXPECT_FALSE(Enabled(IDC_COLOR));
    EXPECT_TRUE(Enabled(IDC_MODE_ALPHA));
    DeleteObject(item.preview);
}

TEST_F(MainDialog, TwentyFourBitImageCannotTakeTheAlphaChannelMode)
{
    AddItem("flat", 24);
    AddItem("alpha", 32);
    Select(0);
    EXPECT_FALSE(Enabled(IDC_MODE_ALPHA));
    for (int id : {IDC_MODE_EDGE, IDC_MODE_COLOR, IDC_MODE_ALPHAMASK, IDC_MODE_OPAQUE}) EXPECT_TRUE(Enabled(id));
    Select(1);
    EXPECT_TRUE(Enabled(IDC_MODE_ALPHA));
}

TEST_F(MainDialog, ChoosingAModeSetsItsRowOfControlsAndDropsTheMask)
{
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
        LISTITEM& item = AddItem("masked", 32, IDC_MODE_ALPHAMASK);
        item.corner = 2;
        item.colorIndex = 5;
        item.flags = ITEM_EMBED_PNG | ITEM_HAS_PNG_DATA;
        item.mask = MakeSection(48, 32, 24);
        item.maskTitle = "mask.bmp";
        HBITMAP mask = item.mask;
        Select(0);
        EXPECT_EQ(ControlText(dialog, IDC_MASKNAME), "mask.bmp");

        Click(row.mode);
        EXPECT_EQ(item.mode, row.mode);
        for (int id : allModes) EXPECT_EQ(Checked(id), id == row.mode) << id;
        EXPECT_EQ(Enabled(IDC_CORNER), row.corner);
        EXPECT_EQ(Enabled(IDC_COLOR), row.color);
        EXPECT_EQ(Enabled(IDC_MASKBROWSE), row.maskButton);
        EXPECT_EQ(Enabled(IDC_EMBEDPNG), row.embedPng);
        EXPECT_EQ(Checked(IDC_EMBEDPNG), row.embedPng);  // bit 0 is set, so it shows where it counts
        EXPECT_EQ(item.corner, 2);
        EXPECT_EQ(item.colorIndex, 5);
        EXPECT_EQ(item.flags, ITEM_EMBED_PNG | ITEM_HAS_PNG_DATA);
        if (row.keepsMask) {
            EXPECT_EQ(item.mask, mask);
            EXPECT_EQ(item.maskTitle, "mask.bmp");
            EXPECT_EQ(ControlText(dialog, IDC_MASKNAME), "mask.bmp");
        } else {
            EXPECT_EQ(item.mask, nullptr);
            EXPECT_EQ(GetObjectType(mask), 0u);  // deleted
            EXPECT_EQ(item.maskTitle, "");
            EXPECT_EQ(ControlText(dialog, IDC_MASKNAME), "");
        }
    }
}

TEST_F(MainDialog, UpdateControlsDropsAMaskOutsideTheAlphaMaskMode)
{
    LISTITEM& item = AddItem("stale", 24, IDC_MODE_COLOR);
    item.mask = MakeSection(48, 32, 24);
    item.maskTitle = "old.bmp";
    HBITMAP mask = item.mask;
    Select(0);
    EXPECT_EQ(item.mask, nullptr);
    EXPECT_EQ(GetObjectType(mask), 0u);
    EXPECT_EQ(item.maskTitle, "");
    EXPECT_EQ(ControlText(dialog, IDC_MASKNAME), "");
}

TEST_F(MainDialog, EmbedPngBoxShowsAndChangesBitZeroOnly)
{
    LISTITEM& item = AddItem("alpha", 32, IDC_MODE_ALPHA);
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
    Click(IDC_MODE_EDGE);
    EXPECT_FALSE(Enabled(IDC_EMBEDPNG));
    EXPECT_FALSE(Checked(IDC_EMBEDPNG));
}

TEST_F(MainDialog, CornerComboSetsEdgeModeAndCorner)
{
    LISTITEM& item = AddItem("photo", 24, IDC_MODE_OPAQUE);
    Select(0);
    SendDlgItemMessageA(dialog, IDC_CORNER, CB_SETCURSEL, 2, 0);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_CORNER, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_CORNER)));
    EXPECT_EQ(item.mode, IDC_MODE_EDGE);
    EXPECT_EQ(item.corner, 2);
    // Other notifications of the combo box change nothing.
    SendDlgItemMessageA(dialog, IDC_CORNER, CB_SETCURSEL, 1, 0);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_CORNER, CBN_DROPDOWN),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_CORNER)));
    EXPECT_EQ(item.corner, 2);
}

TEST_F(MainDialog, CreateStopsAtTheFirstAlphaMaskItemWithoutAMask)
{
    ScopedFakeModalServices services;
    LISTITEM& first = AddItem("first", 24, IDC_MODE_ALPHAMASK);
    first.mask = MakeSection(48, 32, 24);
    AddItem("second", 24, IDC_MODE_ALPHAMASK);
    Select(0);

    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_CREATE, BN_CLICKED), 0);
    EXPECT_EQ(SendDlgItemMessageA(dialog, IDC_IMAGELIST, LB_GETCURSEL, 0, 0), 1);
    ASSERT_EQ(messageBoxCalls.size(), 1u);
    EXPECT_EQ(messageBoxCalls[0].owner, dialog);
    EXPECT_EQ(messageBoxCalls[0].text, Ansi("未指定 alpha 蒙版图像。"));
    EXPECT_FALSE(messageBoxCalls[0].hasCaption);
    EXPECT_EQ(messageBoxCalls[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
    EXPECT_EQ(messageBoxCalls[0].focus, GetDlgItem(dialog, IDC_MASKBROWSE));
    EXPECT_TRUE(Enabled(IDC_MASKBROWSE));
    EXPECT_NE(first.mask, nullptr);
}

TEST_F(MainDialog, DeleteKeyGivesTheDeleteCommandFromEveryControl)
{
    static std::vector<int> commands;
    struct Recorder {
        static INT_PTR CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
        {
            if (message == WM_COMMAND) commands.push_back(LOWORD(wParam));
            return MainDialogProc(window, message, wParam, lParam);
        }
    };
    SetWindowLongPtrA(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(Recorder::Proc));
    HACCEL accelerators = LoadAcceleratorsA(appInstance, MAKEINTRESOURCEA(IDR_ACCELERATORS));
    ASSERT_NE(accelerators, nullptr);

    int controls = 0;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT), ++controls) {
        commands.clear();
        MSG key = {child, WM_KEYDOWN, VK_DELETE, 0x01530001, 0, {0, 0}};
        EXPECT_TRUE(TranslateAcceleratorA(dialog, accelerators, &key)) << GetDlgCtrlID(child);
        EXPECT_EQ(commands, std::vector<int>{IDC_DELETE}) << GetDlgCtrlID(child);
    }
    EXPECT_EQ(controls, 24);
    SetWindowLongPtrA(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(MainDialogProc));
}

TEST(ShowLastError, ShowsTheTextForTheValue)
{
    appInstance = GetModuleHandleA(nullptr);
    ScopedFakeModalServices services;
    HWND owner = GetDesktopWindow();

    SetLastError(static_cast<DWORD>(-IDS_ERR_BADIMAGE));
    ShowLastError(owner);
    ASSERT_EQ(messageBoxCalls.size(), 1u);
    EXPECT_EQ(messageBoxCalls[0].text, Ansi("图像文件无效。"));
    EXPECT_EQ(messageBoxCalls[0].owner, owner);
    EXPECT_FALSE(messageBoxCalls[0].hasCaption);
    EXPECT_EQ(messageBoxCalls[0].type, static_cast<UINT>(MB_ICONERROR));

    char system[256] = "";
    ASSERT_NE(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                             ERROR_FILE_NOT_FOUND, 0, system, sizeof system, nullptr), 0u);
    SetLastError(ERROR_FILE_NOT_FOUND);
    ShowLastError(owner);
    ASSERT_EQ(messageBoxCalls.size(), 2u);
    EXPECT_EQ(messageBoxCalls[1].text, system);

    SetLastError(0);
    ShowLastError(owner);
    EXPECT_EQ(messageBoxCalls.size(), 2u);

    // Neither the system nor the string table knows these: the number is still shown.
    for (DWORD unknown : std::vector<DWORD>{static_cast<DWORD>(-12345), 0x2000ABCDu, static_cast<DWORD>(-10014)}) {
        SetLastError(unknown);
        ShowLastError(owner);
        ASSERT_FALSE(messageBoxCalls.empty());
        EXPECT_NE(messageBoxCalls.back().text.find(std::to_string(static_cast<long>(unknown))), std::string::npos)
            << messageBoxCalls.back().text;
    }
    EXPECT_EQ(messageBoxCalls.size(), 5u);
}

TEST(Program, EndsWithExitCodeZeroHoweverItIsClosed)
{
    const std::string exe = "\"" + BinaryPath("Pictavor.exe") + "\"";
    struct Way {
        const char* name;
        void (*close)(HWND window);
    };
    const Way ways[] = {
        {"close box", [](HWND w) { PostMessageA(w, WM_SYSCOMMAND, SC_CLOSE, 0); }},
        {"Esc key", [](HWND w) { PostMessageA(GetDlgItem(w, IDC_IMAGELIST), WM_KEYDOWN, VK_ESCAPE, 0x00010001); }},
        {"Exit button", [](HWND w) { PostMessageA(GetDlgItem(w, IDCANCEL), BM_CLICK, 0, 0); }},
    };
    for (const Way& way : ways) {
        RUNNING running;
        ASSERT_TRUE(Start(exe, running)) << way.name;
        char caption[64] = "";
        GetWindowTextA(running.window, caption, sizeof caption);
        EXPECT_STREQ(caption, "Pictavor ver. 2.7");
        way.close(running.window);
        EXPECT_EQ(WaitForExit(running), 0u) << way.name;
    }
}

TEST(Program, QuotedArgumentWithBlanksArrivesAsOneFileName)
{
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, sizeof self);
    const std::string out = TempFilePath("args.txt");
    RUNNING running;
    std::string line = std::string("\"") + self + "\" --echo-args \"" + out +
                       "\" \"Z:\\a folder\\b c.png\" plain.bmp\tlast \"\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    ASSERT_TRUE(CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                               &running.process));
    ASSERT_EQ(WaitForExit(running), 0u);
    std::vector<unsigned char> bytes = ReadWholeFile(out);
    DeleteFileA(out.c_str());
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
              "--echo-args\n" + out + "\nZ:\\a folder\\b c.png\nplain.bmp\nlast\n\n");
}

}  // namespace
