// tests/careful_use_tests.cpp - the window as a careful user meets it, on the
// real dialog: a cancel or a refused file loses nothing, the keyboard reaches
// every control and stays in its groups, messages name their files, the
// preview shows the icon, and no list with unsaved work goes unasked.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "resources/resource.h"

#include "document/item_preview.h"
#include "imaging/png_writer.h"
#include "model/colors.h"
#include "model/win32_holders.h"
#include "support/bitmaps.h"
#include "support/dialog_fixture.h"
#include "support/test_support.h"

namespace {

std::wstring Corpus(const wchar_t* relative) { return TestDataPath(relative); }

// A 24-bit bitmap whose pixel (x, y), y from the top, is color(x, y).
template <typename Color>
HBITMAP Paint24(int width, int height, Color color)
{
    HBITMAP bitmap = MakeSection(width, height, 24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const COLORREF c = color(x, y);
            unsigned char* p = PixelAt(bitmap, x, y);
            p[0] = GetBValue(c), p[1] = GetGValue(c), p[2] = GetRValue(c);
        }
    GdiFlush();
    return bitmap;
}

std::vector<unsigned char> PngFile(HBITMAP bitmap)
{
    DataStream stream;
    if (!EncodePng(stream, bitmap)) return {};
    return std::vector<unsigned char>(stream.data, stream.data + stream.size);
}

// A key pressed where the focus is, through the dialog manager as the program's loop does.
void PressKey(HWND dialog, UINT key)
{
    MSG message = {GetFocus(), WM_KEYDOWN, key, 0x00000001, 0, {0, 0}};
    if (!IsDialogMessageW(dialog, &message)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    PumpMessages();
}

void FocusControl(HWND dialog, int id)
{
    SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, id)), TRUE);
}

// Equal within 1 in each channel: blending by alpha may round an opaque pixel down by one.
bool Near(COLORREF a, COLORREF b)
{
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF)) > 1) return false;
    return true;
}

// The checkerboard the preview shows where the icon is transparent.
COLORREF Board(int x, int y) { return ((x ^ y) & 8) ? RGB(136, 136, 136) : RGB(255, 255, 255); }

class CarefulUse : public MainDialog {
protected:
    void SetUp() override
    {
        MainDialog::SetUp();
        Document().customColor = RGB(0, 0, 0);
        SetForegroundWindow(dialog);
    }
    // Shows the dialog on top, painted, as a user sees it.
    void Show()
    {
        SetWindowPos(dialog, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        PumpMessages();
    }
    // The pixel the screen shows at (x, y) of a control.
    COLORREF ScreenPixel(int id, int x, int y)
    {
        ScopedWindowDC dc(GetDlgItem(dialog, id));
        return dc.dc ? GetPixel(dc.dc, x, y) : CLR_INVALID;
    }
    void Key(UINT key) { PressKey(dialog, key); }
    int FocusId() { return GetDlgCtrlID(GetFocus()); }
    void Focus(int id) { FocusControl(dialog, id); }
    void ChooseFile(const std::wstring& path)
    {
        answerOpenDialog = [path](LPOPENFILENAMEW ofn) {
            if (path.size() >= ofn->nMaxFile) return FALSE;
            std::wcscpy(ofn->lpstrFile, path.c_str());
            return TRUE;
        };
    }
    TempFiles temp;
};

// 1 and 2: a cancelled colour dialog leaves the item on its colour; a
// confirmed one shows the new swatch at once, before anything else is drawn.
TEST_F(CarefulUse, TheColourDialogChangesOnlyWhatItConfirms)
{
    ICONITEM& item = AddItem(L"red", 24, MODE_COLOR, 8, 8);
    item.colorIndex = 5;  // "Red"
    Select(0);
    SendDlgItemMessageW(dialog, IDC_COLOR, CB_SETCURSEL, kCustomColorIndex, 0);
    Command(IDC_COLOR, CBN_SELCHANGE);  // cancelled: no answer
    EXPECT_EQ(item.mode, MODE_COLOR);
    EXPECT_EQ(item.colorIndex, 5);
    EXPECT_EQ(ComboSelection(IDC_COLOR), 5);
    EXPECT_EQ(Document().customColor, RGB(0, 0, 0));

    // The field is drawn with the old custom colour first, as the system draws a new selection.
    Show();
    SendDlgItemMessageW(dialog, IDC_COLOR, CB_SETCURSEL, kCustomColorIndex, 0);
    UpdateWindow(GetDlgItem(dialog, IDC_COLOR));
    answerColorDialog = [](LPCHOOSECOLORW cc) {
        cc->rgbResult = RGB(200, 100, 50);
        return TRUE;
    };
    Command(IDC_COLOR, CBN_SELCHANGE);
    EXPECT_EQ(item.colorIndex, kCustomColorIndex);
    RECT field;
    GetClientRect(GetDlgItem(dialog, IDC_COLOR), &field);
    const int middle = (field.top + field.bottom) / 2;
    int swatch = 0;  // the swatch's pixels in the middle row, as the screen shows them now
    for (int x = 0; x < 20; ++x) swatch += ScreenPixel(IDC_COLOR, x, middle) == RGB(200, 100, 50);
    EXPECT_GE(swatch, 8);
}

// 3: a right click below the last item opens no menu and deletes nothing.
TEST_F(CarefulUse, ARightClickOnEmptySpaceDeletesNothing)
{
    AddItem(L"a", 24);
    AddItem(L"b", 24);
    Select(0);
    HWND list = GetDlgItem(dialog, IDC_IMAGELIST);
    RECT last, client;
    SendMessageW(list, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&last));
    GetClientRect(list, &client);
    ASSERT_LT(last.bottom + 20, client.bottom);
    POINT at = {last.left + 3, last.bottom + 10};
    ClientToScreen(list, &at);
    // A menu that opened would take these keys and choose its Delete.
    SetFocus(list);
    PostMessageW(list, WM_KEYDOWN, VK_DOWN, 0);
    PostMessageW(list, WM_KEYDOWN, VK_RETURN, 0);
    SendMessageW(dialog, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list), MAKELPARAM(at.x, at.y));
    PumpMessages();
    EXPECT_EQ(ListEntries(dialog), (std::vector<std::wstring>{L"a", L"b"}));
    EXPECT_EQ(Document().items.size(), 2u);
}

// 4 and 7: a refused mask keeps the good one, and its message names the file;
// a PNG mask of the right size is taken.
TEST_F(CarefulUse, ARefusedMaskKeepsTheMaskBeforeIt)
{
    HBITMAP image = Paint24(32, 32, [](int, int) { return RGB(10, 20, 30); });
    AddItem(L"image", 24, MODE_ALPHAMASK, 32, 32);
    DeleteObject(Document().items[0].image);
    Document().items[0].image = image;
    Select(0);
    ScopedGdiObject<HBITMAP> grey(Paint24(32, 32, [](int x, int) { return x < 16 ? RGB(0, 0, 0) : RGB(255, 255, 255); }));
    const std::wstring png = temp.Write(TempFilePath(L"mask.png"), PngFile(grey.handle));
    ChooseFile(png);
    Command(IDC_MASKBROWSE);
    ASSERT_TRUE(messageBoxCalls.empty()) << Utf8(messageBoxCalls[0].text);
    const HBITMAP good = Document().items[0].mask;
    ASSERT_NE(good, nullptr);
    EXPECT_EQ(ControlText(dialog, IDC_MASKNAME), L"pictavor-" + std::to_wstring(GetCurrentProcessId()) + L"-mask.png");

    const std::wstring text = temp.Write(TempFilePath(L"text.png"), {'n', 'o', 't'});
    const struct {
        std::wstring file, message;
    } refused[] = {
        {Corpus(L"bmpsuite/g/rgb24.bmp"), L"“rgb24.bmp”与图像的大小不一样。"},
        {Corpus(L"bmpsuite/b/shortfile.bmp"), L"“shortfile.bmp”不是有效的图像文件。"},
        {text, L"“" + text.substr(text.find_last_of(L'\\') + 1) + L"”不是有效的图像文件。"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(Utf8(c.file));
        messageBoxCalls.clear();
        ChooseFile(c.file);
        Command(IDC_MASKBROWSE);
        ASSERT_EQ(messageBoxCalls.size(), 1u);
        EXPECT_EQ(messageBoxCalls[0].text, c.message);
        EXPECT_EQ(Document().items[0].mask, good);
        EXPECT_EQ(GetObjectType(good), static_cast<DWORD>(OBJ_BITMAP));
        EXPECT_EQ(ControlText(dialog, IDC_MASKNAME), L"pictavor-" + std::to_wstring(GetCurrentProcessId()) + L"-mask.png");
    }
}

// 5: a command that disables the focused button leaves the focus on the list.
TEST_F(CarefulUse, TheFocusGoesToTheListWhenItsButtonIsDisabled)
{
    const struct {
        int button, count, selection;
    } cases[] = {{IDC_DOWN, 3, 1}, {IDC_UP, 3, 1}, {IDC_DELETE, 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        TearDown();
        SetUp();
        for (int i = 0; i < c.count; ++i) AddItem(L"item", 24);
        Select(c.selection);
        Focus(c.button);
        ASSERT_EQ(FocusId(), c.button);
        Key(VK_SPACE);  // pressed from the keyboard
        SendDlgItemMessageW(dialog, c.button, WM_KEYUP, VK_SPACE, 0xC0000001);
        PumpMessages();
        EXPECT_FALSE(Enabled(c.button));
        EXPECT_EQ(FocusId(), IDC_IMAGELIST);
        Key(VK_TAB);  // and the keyboard goes on from there
        EXPECT_EQ(FocusId(), IDC_ADD);
    }
}

// 6: Tab reaches each combo box while it is enabled, and the mode group at its
// checked button; arrows walk the modes in
// their order from top to bottom and the buttons among themselves, and never
// land on a frame or a text.
TEST_F(CarefulUse, TheKeyboardReachesEveryControlAndStaysInItsGroup)
{
    AddItem(L"a", 32, MODE_EDGE);
    AddItem(L"b", 32, MODE_EDGE);
    Select(0);
    const struct {
        int mode;
        std::vector<int> tabs;
    } tabCases[] = {
        {IDC_MODE_EDGE, {IDC_ADD, IDC_DELETE, IDC_DOWN, IDC_SIZES, IDC_CORNER, IDC_MODE_EDGE, IDC_CREATE, IDC_CLEAR,
                         IDCANCEL, IDC_IMAGELIST}},
        {IDC_MODE_COLOR, {IDC_ADD, IDC_DELETE, IDC_DOWN, IDC_SIZES, IDC_MODE_COLOR, IDC_COLOR, IDC_CREATE, IDC_CLEAR,
                          IDCANCEL, IDC_IMAGELIST}},
        {IDC_MODE_ALPHAMASK, {IDC_ADD, IDC_DELETE, IDC_DOWN, IDC_SIZES, IDC_MODE_ALPHAMASK, IDC_MASKBROWSE, IDC_CREATE,
                              IDC_CLEAR, IDCANCEL, IDC_IMAGELIST}},
        {IDC_MODE_ALPHA, {IDC_ADD, IDC_DELETE, IDC_DOWN, IDC_SIZES, IDC_MODE_ALPHA, IDC_EMBEDPNG, IDC_CREATE, IDC_CLEAR,
                          IDCANCEL, IDC_IMAGELIST}},
    };
    for (const auto& c : tabCases) {
        SCOPED_TRACE(c.mode);
        Click(c.mode);
        Focus(IDC_IMAGELIST);
        std::vector<int> seen;
        for (size_t i = 0; i < c.tabs.size(); ++i) {
            Key(VK_TAB);
            seen.push_back(FocusId());
        }
        EXPECT_EQ(seen, c.tabs);
    }

    const struct {
        int start;
        UINT key;
        std::vector<int> walk;
    } arrowCases[] = {
        {IDC_MODE_EDGE, VK_DOWN,
         {IDC_MODE_COLOR, IDC_MODE_ALPHAMASK, IDC_MODE_ALPHA, IDC_MODE_OPAQUE, IDC_MODE_EDGE, IDC_MODE_COLOR}},
        {IDC_MODE_COLOR, VK_UP,
         {IDC_MODE_EDGE, IDC_MODE_OPAQUE, IDC_MODE_ALPHA, IDC_MODE_ALPHAMASK, IDC_MODE_COLOR, IDC_MODE_EDGE}},
        {IDC_ADD, VK_RIGHT, {IDC_DELETE, IDC_DOWN, IDC_SIZES, IDC_ADD, IDC_DELETE}},
        {IDC_ADD, VK_LEFT, {IDC_SIZES, IDC_DOWN, IDC_DELETE, IDC_ADD, IDC_SIZES}},
        {IDC_MASKBROWSE, VK_DOWN, {IDC_MASKBROWSE}},
        {IDC_EMBEDPNG, VK_UP, {IDC_EMBEDPNG}},
        {IDC_CREATE, VK_RIGHT, {IDC_CLEAR, IDCANCEL, IDC_CREATE}},
    };
    for (const auto& c : arrowCases) {
        SCOPED_TRACE(testing::Message() << c.start << " key " << c.key);
        Click(c.start == IDC_MASKBROWSE ? IDC_MODE_ALPHAMASK : c.start == IDC_EMBEDPNG ? IDC_MODE_ALPHA : IDC_MODE_EDGE);
        Focus(c.start);
        ASSERT_EQ(FocusId(), c.start);
        std::vector<int> seen;
        for (size_t i = 0; i < c.walk.size(); ++i) {
            Key(c.key);
            seen.push_back(FocusId());
        }
        EXPECT_EQ(seen, c.walk);
    }
}

// 7: among five files, each of the two bad ones gets a message naming it and
// saying what is wrong; files of the same title are named by their paths.
TEST_F(CarefulUse, MessagesNameTheFileAndWhatIsWrongWithIt)
{
    const std::wstring folder = temp.Folder(TempFilePath(L"names"));
    const std::wstring notes = temp.Write(folder + L"\\笔记.txt", {'h', 'i'});
    const std::wstring missing = folder + L"\\不在.bmp";
    const std::wstring locked = temp.Copy(Corpus(L"bmpsuite/g/rgb24.bmp"), folder + L"\\locked.bmp");
    Drop({Corpus(L"bmpsuite/g/pal8.bmp"), notes, Corpus(L"bmpsuite/g/rgb24.bmp"), missing,
          Corpus(L"pngsuite/png/basn2c08.png")});
    EXPECT_EQ(Document().items.size(), 3u);
    ASSERT_EQ(messageBoxCalls.size(), 2u);
    EXPECT_EQ(messageBoxCalls[0].text, L"“笔记.txt”不是有效的图像文件。");
    EXPECT_EQ(messageBoxCalls[0].itemCount, 1u);
    EXPECT_EQ(messageBoxCalls[1].text, L"找不到文件“不在.bmp”。");
    EXPECT_EQ(messageBoxCalls[1].itemCount, 2u);
    EXPECT_EQ(messageBoxCalls[1].type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));

    // A file no one may read; and two files of one title, named by their paths.
    HANDLE hold = CreateFileW(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(hold, INVALID_HANDLE_VALUE);
    const std::wstring other = temp.Folder(folder + L"\\other");
    const std::wstring twin = temp.Write(other + L"\\笔记.txt", {'h', 'o'});
    messageBoxCalls.clear();
    Drop({locked, notes, twin});
    CloseHandle(hold);
    ASSERT_EQ(messageBoxCalls.size(), 3u);
    EXPECT_EQ(messageBoxCalls[0].text, L"无法读取文件“locked.bmp”。");
    EXPECT_EQ(messageBoxCalls[1].text, L"“" + notes + L"”不是有效的图像文件。");
    EXPECT_EQ(messageBoxCalls[2].text, L"“" + twin + L"”不是有效的图像文件。");
    EXPECT_EQ(Document().items.size(), 3u);
}

// 8: the preview shows the icon: keyed and masked pixels show the board, and
// an image that is not square keeps its shape, centred. Read from the screen.
TEST_F(CarefulUse, ThePreviewShowsTheIconItWillGive)
{
    struct Case {
        const char* name;
        int width, height, mode;
        COLORREF (*color)(int x, int y);
        // What the preview shows at (x, y) of its 90 x 90 pixels.
        COLORREF (*shown)(int x, int y);
    };
    const Case cases[] = {
        {"keyed by its top left corner", 30, 30, MODE_EDGE,
         [](int x, int) { return x < 15 ? RGB(255, 0, 255) : RGB(0, 0, 200); },
         [](int x, int y) { return x < 45 ? Board(x, y) : RGB(0, 0, 200); }},
        {"keyed by its colour", 30, 30, MODE_COLOR,
         [](int, int y) { return y < 15 ? RGB(0, 0, 200) : RGB(255, 0, 255); },
         [](int x, int y) { return y < 45 ? RGB(0, 0, 200) : Board(x, y); }},
        {"masked, left half black", 32, 32, MODE_ALPHAMASK, [](int, int) { return RGB(0, 0, 200); },
         [](int x, int y) { return x < 45 ? Board(x, y) : RGB(0, 0, 200); }},
        {"127 x 64, opaque", 127, 64, MODE_OPAQUE, [](int, int) { return RGB(0, 0, 200); },
         [](int x, int y) { return y >= 22 && y < 67 ? RGB(0, 0, 200) : Board(x, y); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        SetDocumentPreviewSide(Document(), kPreviewSide);  // the pixels below are those of a 90 x 90 preview
        Document().customColor = RGB(255, 0, 255);
        ICONITEM& item = AddItem(L"picture", 24, MODE_OPAQUE, c.width, c.height);
        DeleteObject(item.image);
        item.image = Paint24(c.width, c.height, c.color);
        item.colorIndex = kCustomColorIndex;
        Select(0);
        if (c.mode == MODE_ALPHAMASK) {
            ScopedGdiObject<HBITMAP> mask(
                Paint24(c.width, c.height, [](int x, int) { return x < 16 ? RGB(0, 0, 0) : RGB(255, 255, 255); }));
            Click(IDC_MODE_ALPHAMASK);
            ChooseFile(temp.Write(TempFilePath(L"preview-mask.png"), PngFile(mask.handle)));
            Command(IDC_MASKBROWSE);
        } else {
            Click(c.mode);
        }
        Show();
        int wrong = 0;
        for (int y = 1; y < 90; y += 4)
            for (int x = 1; x < 90; x += 4) {
                // The scaled image's own edges may blend two pixels.
                if (std::abs(x - 45) < 2 || std::abs(y - 45) < 2 || std::abs(y - 22) < 2 || std::abs(y - 67) < 2)
                    continue;
                const COLORREF seen = ScreenPixel(IDC_PREVIEW, x, y), expected = c.shown(x, y);
                if (!Near(seen, expected) && ++wrong < 5)
                    ADD_FAILURE() << "(" << x << ", " << y << ") shows " << std::hex << seen << " not " << expected;
            }
        EXPECT_EQ(wrong, 0);
    }
}

// 8: picking from the preview still picks the image's own pixel under the
// pointer, also where the key colour shows the board and beside a narrow image.
TEST_F(CarefulUse, PickingFromThePreviewFindsTheImagesPixel)
{
    ICONITEM& item = AddItem(L"wide", 24, MODE_COLOR, 127, 64);
    DeleteObject(item.image);
    // Left half red, right half 1, 2, 3; keyed by the custom colour 1, 2, 3.
    item.image = Paint24(127, 64, [](int x, int) { return x < 64 ? RGB(255, 0, 0) : RGB(1, 2, 3); });
    item.colorIndex = kCustomColorIndex;
    Document().customColor = RGB(1, 2, 3);
    Select(0);
    Click(IDC_MODE_COLOR);
    Show();
    const struct {
        int x, y, index;
        COLORREF custom;
    } clicks[] = {
        {20, 45, 5, RGB(1, 2, 3)},                    // red: "Red"
        {80, 45, kCustomColorIndex, RGB(1, 2, 3)},    // the board, where the key colour is
        {20, 10, kCustomColorIndex, RGB(1, 2, 3)},    // above the image: nothing is picked
    };
    for (const auto& c : clicks) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        item.colorIndex = kCustomColorIndex;
        Select(0);
        // The points are those of a 90 x 90 preview; at a higher DPI the preview is larger.
        const int side = Document().previewSide;
        POINT at = {c.x * side / kPreviewSide, c.y * side / kPreviewSide};
        ClientToScreen(GetDlgItem(dialog, IDC_PREVIEW), &at);
        SetCursorPos(at.x, at.y);
        Command(IDC_PREVIEW, STN_CLICKED);
        EXPECT_EQ(item.colorIndex, c.index);
        EXPECT_EQ(Document().customColor, c.custom);
    }
}

// 9: Esc, Exit, the close box and Clear ask before a list with unsaved work
// goes; No keeps it; an empty list or one just written goes at once.
TEST_F(CarefulUse, AListWithUnsavedWorkGoesOnlyWhenTheUserSaysSo)
{
    struct Way {
        const char* name;
        void (*act)(HWND dialog);
        bool closes;
    };
    const Way ways[] = {
        {"Esc", [](HWND d) { FocusControl(d, IDC_IMAGELIST), PressKey(d, VK_ESCAPE); }, true},
        {"退出", [](HWND d) { SendDlgItemMessageW(d, IDCANCEL, BM_CLICK, 0, 0); }, true},
        {"close box", [](HWND d) { SendMessageW(d, WM_SYSCOMMAND, SC_CLOSE, 0); }, true},
        {"清除", [](HWND d) { SendDlgItemMessageW(d, IDC_CLEAR, BM_CLICK, 0, 0); }, false},
    };
    const std::wstring icon = temp.Later(TempFilePath(L"written.ico"));
    enum { CHANGED_NO, CHANGED_YES, WRITTEN, EMPTY };
    for (const Way& way : ways)
        for (int state : {CHANGED_NO, CHANGED_YES, WRITTEN, EMPTY}) {
            SCOPED_TRACE(testing::Message() << way.name << " in state " << state);
            TearDown();
            SetUp();
            messageBoxCalls.clear();
            if (state != EMPTY) Drop({Corpus(L"bmpsuite/g/rgb24.bmp"), Corpus(L"bmpsuite/g/pal8.bmp")});
            if (state == WRITTEN) {
                answerSaveDialog = [&icon](LPOPENFILENAMEW ofn) {
                    std::wcscpy(ofn->lpstrFile, icon.c_str());
                    return TRUE;
                };
                Click(IDC_CREATE);
                ASSERT_TRUE(messageBoxCalls.empty());
            }
            answerMessageBox = [state](const MESSAGEBOXCALL&) { return state == CHANGED_NO ? IDNO : IDYES; };
            way.act(dialog);
            const bool asked = state == CHANGED_NO || state == CHANGED_YES;
            for (const MESSAGEBOXCALL& call : messageBoxCalls) SCOPED_TRACE(Utf8(call.text));
            ASSERT_EQ(messageBoxCalls.size(), asked ? 1u : 0u) << Utf8(messageBoxCalls.back().text);
            if (asked) {
                EXPECT_EQ(messageBoxCalls[0].text, L"是否放弃当前的图像列表？");
                EXPECT_EQ(messageBoxCalls[0].type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
                EXPECT_TRUE(messageBoxCalls[0].hasCaption);
                EXPECT_EQ(messageBoxCalls[0].owner, dialog);
            }
            const bool goes = state != CHANGED_NO;
            EXPECT_EQ(IsWindow(dialog) != FALSE, !(goes && way.closes));
            if (!way.closes) {
                EXPECT_EQ(Document().items.empty(), goes);
            }
            if (!IsWindow(dialog)) dialog = nullptr;
        }

    // A change after Create makes the list unsaved again; so does a cleared list filled anew.
    TearDown();
    SetUp();
    Drop({Corpus(L"bmpsuite/g/rgb24.bmp")});
    Click(IDC_MODE_OPAQUE);
    answerSaveDialog = [&icon](LPOPENFILENAMEW ofn) {
        std::wcscpy(ofn->lpstrFile, icon.c_str());
        return TRUE;
    };
    Click(IDC_CREATE);
    Click(IDC_MODE_EDGE);
    answerMessageBox = [](const MESSAGEBOXCALL&) { return IDNO; };
    Click(IDCANCEL);
    EXPECT_EQ(messageBoxCalls.size(), 1u);
    Click(IDC_MODE_OPAQUE);  // back as it was written
    Click(IDCANCEL);
    EXPECT_EQ(messageBoxCalls.size(), 1u);
    EXPECT_FALSE(IsWindow(dialog));
    dialog = nullptr;
}

// 9 from outside the real program: Esc with images added asks; No keeps it
// running, Yes ends it.
TEST(Program, AsksBeforeDroppingItsImages)
{
    RUNNING running;
    ASSERT_TRUE(Start(L"\"" + BinaryPath(L"Pictavor.exe") + L"\" \"" + Corpus(L"bmpsuite/g/rgb24.bmp") + L"\"", running));
    HWND main = running.window;
    for (int answer : {IDNO, IDYES}) {
        PostMessageW(GetDlgItem(main, IDC_IMAGELIST), WM_KEYDOWN, VK_ESCAPE, 0x00010001);
        HWND question = WaitForWindow(running, main);
        ASSERT_NE(question, nullptr);
        wchar_t kind[32] = L"";
        GetClassNameW(question, kind, 32);
        EXPECT_EQ(std::wstring(kind), L"#32770");
        EXPECT_EQ(WindowText(question), L"Pictavor ver. 2.7");
        PostMessageW(question, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED), 0);
        if (answer == IDNO) {
            for (int i = 0; i < 600 && IsWindow(question); ++i) Sleep(50);
            EXPECT_EQ(WaitForSingleObject(running.process.hProcess, 500), static_cast<DWORD>(WAIT_TIMEOUT));
            EXPECT_TRUE(IsWindowVisible(main));
        }
    }
    EXPECT_EQ(WaitForExit(running), 0u);
}

}  // namespace
