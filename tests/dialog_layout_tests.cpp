// tests/dialog_layout_tests.cpp - the dialogs at every DPI: no control
// covers another, every text fits its control, the preview fills its frame,
// picking from it finds the image's pixel and the keys reach their controls;
// in this process at 96, 120, 144 and 192 DPI, and in the real program at 96
// and 144 DPI.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "resources/resource.h"
#include "support/dialog_fixture.h"
#include "support/test_support.h"
#include "window/app_state.h"
#include "window/color_combo.h"
#include "window/dialog_dpi.h"
#include "window/dpi.h"

namespace {

struct CONTROLBOX {
    HWND window;
    int id;
    std::wstring kind, text;
    LONG style;
    RECT rect;  // on the screen
};

std::vector<CONTROLBOX> Controls(HWND dialog)
{
    std::vector<CONTROLBOX> controls;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        CONTROLBOX box = {child, static_cast<short>(GetDlgCtrlID(child)), L"", WindowText(child),
                          static_cast<LONG>(GetWindowLongPtrW(child, GWL_STYLE)), {}};
        wchar_t kind[32] = L"";
        GetClassNameW(child, kind, 32);
        box.kind = kind;
        GetWindowRect(child, &box.rect);
        if (box.style & WS_VISIBLE) controls.push_back(box);
    }
    return controls;
}

bool IsButtonKind(const CONTROLBOX& c, LONG type)
{
    return lstrcmpiW(c.kind.c_str(), L"Button") == 0 && (c.style & BS_TYPEMASK) == type;
}

bool IsGroupBox(const CONTROLBOX& c) { return IsButtonKind(c, BS_GROUPBOX); }

std::string Name(const CONTROLBOX& c) { return Utf8(c.text.empty() ? c.kind : c.text) + " (" + std::to_string(c.id) + ")"; }

// Controls that cover each other, and controls that stand half in a frame.
std::vector<std::string> OverlapFaults(const std::vector<CONTROLBOX>& controls)
{
    std::vector<std::string> faults;
    for (size_t i = 0; i < controls.size(); ++i)
        for (size_t j = i + 1; j < controls.size(); ++j) {
            const CONTROLBOX &a = controls[i], &b = controls[j];
            RECT common;
            if (!IntersectRect(&common, &a.rect, &b.rect)) continue;
            if (IsGroupBox(a) || IsGroupBox(b)) {
                const CONTROLBOX& inner = IsGroupBox(a) ? b : a;
                if (!IsGroupBox(inner) && EqualRect(&common, &inner.rect)) continue;  // wholly inside its frame
            }
            faults.push_back(Name(a) + " and " + Name(b) + " overlap");
        }
    return faults;
}

// Texts wider than their controls, measured in the controls' own fonts: a
// check or radio box's text beside its box, a button's inside its edges.
std::vector<std::string> TextFaults(const std::vector<CONTROLBOX>& controls, UINT dpi)
{
    std::vector<std::string> faults;
    HDC dc = GetDC(nullptr);
    for (const CONTROLBOX& c : controls) {
        const bool button = lstrcmpiW(c.kind.c_str(), L"Button") == 0;
        const bool text = lstrcmpiW(c.kind.c_str(), L"Static") == 0 && (c.style & SS_TYPEMASK) == SS_LEFT;
        if (c.text.empty() || (!button && !text) || IsGroupBox(c)) continue;
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(c.window, WM_GETFONT, 0, 0)));
        RECT need = {0, 0, 0, 0};
        DrawTextW(dc, c.text.c_str(), -1, &need, DT_CALCRECT | DT_SINGLELINE);
        SelectObject(dc, old);
        int width = need.right;
        if (IsButtonKind(c, BS_AUTORADIOBUTTON) || IsButtonKind(c, BS_AUTOCHECKBOX))
            width += GetSystemMetrics(SM_CXMENUCHECK) + ScaleForDpi(4, dpi);
        else if (button)
            width += ScaleForDpi(6, dpi);
        RECT client;
        GetClientRect(c.window, &client);
        if (width > client.right)
            faults.push_back(Name(c) + " needs " + std::to_string(width) + " pixels, has " + std::to_string(client.right));
    }
    ReleaseDC(nullptr, dc);
    return faults;
}

const CONTROLBOX* FrameOf(const std::vector<CONTROLBOX>& controls, const CONTROLBOX& inner)
{
    for (const CONTROLBOX& c : controls) {
        RECT common;
        if (IsGroupBox(c) && IntersectRect(&common, &c.rect, &inner.rect)) return &c;
    }
    return nullptr;
}

const CONTROLBOX* ById(const std::vector<CONTROLBOX>& controls, int id)
{
    for (const CONTROLBOX& c : controls)
        if (c.id == id) return &c;
    return nullptr;
}

// Alt with the key, as the dialog's message loop gets it from the keyboard.
void PostAlt(HWND dialog, wchar_t key)
{
    PostMessageW(GetDlgItem(dialog, IDC_IMAGELIST), WM_SYSCHAR, key, 0x20000000);
}

// The system's DPI for the programs started while it lives, as the display
// settings give it, and the former one again afterwards.
class ScopedLogPixels {
public:
    explicit ScopedLogPixels(DWORD dpi)
    {
        RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr);
        DWORD size = sizeof former;
        had = RegQueryValueExW(key, L"LogPixels", nullptr, nullptr, reinterpret_cast<BYTE*>(&former), &size) ==
              ERROR_SUCCESS;
        RegSetValueExW(key, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi), sizeof dpi);
    }
    ~ScopedLogPixels()
    {
        if (had)
            RegSetValueExW(key, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&former), sizeof former);
        else
            RegDeleteValueW(key, L"LogPixels");
        RegCloseKey(key);
    }
    ScopedLogPixels(const ScopedLogPixels&) = delete;
    ScopedLogPixels& operator=(const ScopedLogPixels&) = delete;

private:
    HKEY key = nullptr;
    DWORD former = 0;
    bool had = false;
};

// The DPI a run of this program was started for (below), or 0.
UINT ExpectedDpi()
{
    wchar_t value[16] = L"";
    return GetEnvironmentVariableW(L"PICTAVOR_TEST_DPI", value, 16) ? static_cast<UINT>(_wtoi(value)) : 0;
}

}  // namespace

// Run again by the test below at 120, 144 and 192 DPI.
TEST_F(MainDialog, NoControlCoversAnotherAndEveryTextFits)
{
    const UINT dpi = WindowDpi(dialog);
    if (ExpectedDpi()) {
        ASSERT_EQ(dpi, ExpectedDpi());
    }
    SCOPED_TRACE(testing::Message() << dpi << " DPI");
    const std::vector<CONTROLBOX> controls = Controls(dialog);
    EXPECT_EQ(OverlapFaults(controls), std::vector<std::string>{});
    EXPECT_EQ(TextFaults(controls, dpi), std::vector<std::string>{});

    // The previews fill their frame, as high as wide; the colour box's items
    // are as high as its text at this DPI.
    const int side = PreviewFrameSide(dialog);
    EXPECT_EQ(Document().previewSide, side);
    const CONTROLBOX* preview = ById(controls, IDC_PREVIEW);
    ASSERT_NE(preview, nullptr);
    const CONTROLBOX* frame = FrameOf(controls, *preview);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->text, L"预览");
    EXPECT_GE(side, (frame->rect.right - frame->rect.left) * 2 / 3);
    EXPECT_GE(side, ScaleForDpi(kPreviewSide, dpi) * 9 / 10);
    EXPECT_EQ(SendDlgItemMessageW(dialog, IDC_COLOR, CB_GETITEMHEIGHT, 0, 0), ColorItemHeight(dpi));
    EXPECT_GE(ColorItemHeight(dpi), ScaleForDpi(14, dpi));
}

INT_PTR CALLBACK PlainDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

LRESULT CALLBACK PlainPictureProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

// The other dialogs, as their templates lay them out at this DPI (run again
// at 120, 144 and 192 DPI by the test below).
TEST(Dialogs, NoControlCoversAnotherAndEveryTextFits)
{
    appInstance = GetModuleHandleW(nullptr);
    // The hot spot dialog's picture control, for its place alone; gone again
    // afterwards, so that the real one is registered when that dialog is shown.
    WNDCLASSW picture = {};
    picture.lpfnWndProc = PlainPictureProc;
    picture.hInstance = appInstance;
    picture.lpszClassName = L"PictavorHotspotPicture";
    const bool registered = !GetClassInfoW(appInstance, picture.lpszClassName, &picture) && RegisterClassW(&picture);
    for (int id : {IDD_SIZES, IDD_CHOOSEICON, IDD_HOTSPOT, IDD_RATE}) {
        SCOPED_TRACE(testing::Message() << "dialog " << id);
        HWND dialog = CreateDialogParamW(appInstance, MAKEINTRESOURCEW(id), nullptr, PlainDialogProc, 0);
        ASSERT_NE(dialog, nullptr);
        const UINT dpi = WindowDpi(dialog);
        if (ExpectedDpi()) {
            EXPECT_EQ(dpi, ExpectedDpi());
        }
        const std::vector<CONTROLBOX> controls = Controls(dialog);
        EXPECT_EQ(OverlapFaults(controls), std::vector<std::string>{});
        EXPECT_EQ(TextFaults(controls, dpi), std::vector<std::string>{});
        DestroyWindow(dialog);
    }
    if (registered) UnregisterClassW(L"PictavorHotspotPicture", appInstance);
}

// Moved to a screen of another DPI, the dialog takes the size the system
// suggests, and its list, combo boxes and colour rows the new DPI's font and
// height; back again, the stock font, and no font is left behind.
TEST_F(MainDialog, MovedToAScreenOfAnotherDpiItFollows)
{
    const UINT dpi = WindowDpi(dialog);
    LOGFONTW stock = {};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof stock, &stock);
    RECT home;
    GetWindowRect(dialog, &home);
    const size_t capacity = GdiCapacity();
    for (int round = 0; round < 3; ++round) {
        RECT suggested = {home.left + 10, home.top + 20, home.left + 10 + (home.right - home.left) * 3 / 2,
                          home.top + 20 + (home.bottom - home.top) * 3 / 2};
        const UINT higher = dpi * 3 / 2;
        SendMessageW(dialog, WM_DPICHANGED, MAKEWPARAM(higher, higher), reinterpret_cast<LPARAM>(&suggested));
        RECT now;
        GetWindowRect(dialog, &now);
        EXPECT_TRUE(EqualRect(&now, &suggested));
        for (int id : {IDC_IMAGELIST, IDC_CORNER, IDC_COLOR}) {
            LOGFONTW font = {};
            GetObjectW(reinterpret_cast<HFONT>(SendDlgItemMessageW(dialog, id, WM_GETFONT, 0, 0)), sizeof font, &font);
            EXPECT_EQ(font.lfHeight, MulDiv(stock.lfHeight, static_cast<int>(higher), static_cast<int>(dpi))) << id;
        }
        EXPECT_EQ(SendDlgItemMessageW(dialog, IDC_COLOR, CB_GETITEMHEIGHT, 0, 0), ColorItemHeight(higher));
        EXPECT_GT(ColorItemHeight(higher), ColorItemHeight(dpi));

        SendMessageW(dialog, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&home));
        for (int id : {IDC_IMAGELIST, IDC_CORNER, IDC_COLOR})
            EXPECT_EQ(SendDlgItemMessageW(dialog, id, WM_GETFONT, 0, 0),
                      reinterpret_cast<LRESULT>(GetStockObject(DEFAULT_GUI_FONT)));
        EXPECT_EQ(SendDlgItemMessageW(dialog, IDC_COLOR, CB_GETITEMHEIGHT, 0, 0), ColorItemHeight(dpi));
    }
    EXPECT_EQ(GdiCapacity(), capacity);
}

TEST(Dpi, TheDialogHoldsAt120144And192Dpi)
{
    if (ExpectedDpi()) GTEST_SKIP() << "a run for one DPI";
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    for (DWORD dpi : {120u, 144u, 192u}) {
        SCOPED_TRACE(testing::Message() << dpi << " DPI");
        ScopedLogPixels pixels(dpi);
        SetEnvironmentVariableW(L"PICTAVOR_TEST_DPI", std::to_wstring(dpi).c_str());
        std::wstring line = L"\"" + std::wstring(self) +
                            L"\" --gtest_filter=MainDialog.NoControlCoversAnotherAndEveryTextFits:"
                            L"MainDialog.EachAccessKeyReachesItsOwnControl:Dialogs.NoControlCoversAnotherAndEveryTextFits:"
                            L"CarefulUse.PickingFromThePreviewFindsTheImagesPixel";
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        RUNNING running;
        const BOOL started = CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                            &running.process);
        SetEnvironmentVariableW(L"PICTAVOR_TEST_DPI", nullptr);
        ASSERT_TRUE(started);
        EXPECT_EQ(WaitForExit(running), 0u);
    }
}

// The real program, driven from outside: at 96 and 144 DPI nothing covers
// anything, the preview fills its frame (half as large again at 144), Alt
// with a mode's key chooses that mode, and the colour box is greyed while its
// mode is not chosen.
TEST(Program, HoldsItsLayoutAt96And144Dpi)
{
    const std::wstring line =
        L"\"" + BinaryPath(L"Pictavor.exe") + L"\" \"" + TestDataPath(L"pngsuite/png/basn6a08.png") + L"\"";
    int previewAt96 = 0;
    for (DWORD dpi : {96u, 144u}) {
        SCOPED_TRACE(testing::Message() << dpi << " DPI");
        ScopedLogPixels pixels(dpi);
        RUNNING running;
        ASSERT_TRUE(Start(line, running));
        HWND main = running.window;
        // The image is added and selected once the list shows it.
        for (int i = 0; i < 200 && SendDlgItemMessageW(main, IDC_IMAGELIST, LB_GETCURSEL, 0, 0) != 0; ++i) Sleep(50);
        ASSERT_EQ(SendDlgItemMessageW(main, IDC_IMAGELIST, LB_GETCURSEL, 0, 0), 0);
        Sleep(300);

        const std::vector<CONTROLBOX> controls = Controls(main);
        EXPECT_EQ(OverlapFaults(controls), std::vector<std::string>{});
        const CONTROLBOX* preview = ById(controls, IDC_PREVIEW);
        ASSERT_NE(preview, nullptr);
        const CONTROLBOX* frame = FrameOf(controls, *preview);
        ASSERT_NE(frame, nullptr);
        const int side = preview->rect.right - preview->rect.left;
        EXPECT_EQ(preview->rect.bottom - preview->rect.top, side);
        EXPECT_GE(side, (frame->rect.right - frame->rect.left) * 2 / 3);
        if (dpi == 96)
            previewAt96 = side;
        else
            EXPECT_NEAR(side, previewAt96 * 3 / 2, previewAt96 / 10);

        // A 32-bit image starts in the alpha channel's mode: the colour box is
        // greyed, not drawn as a live box; the keys choose the modes.
        EXPECT_EQ(SendDlgItemMessageW(main, IDC_MODE_ALPHA, BM_GETCHECK, 0, 0), BST_CHECKED);
        HWND color = GetDlgItem(main, IDC_COLOR);
        EXPECT_FALSE(IsWindowEnabled(color));
        RECT box;
        GetWindowRect(color, &box);
        HDC screen = GetDC(nullptr);
        const COLORREF field = GetPixel(screen, box.left + (box.right - box.left) / 2, (box.top + box.bottom) / 2);
        ReleaseDC(nullptr, screen);
        EXPECT_NE(field, GetSysColor(COLOR_WINDOW));
        PostAlt(main, L'm');
        for (int i = 0; i < 100 && SendDlgItemMessageW(main, IDC_MODE_ALPHAMASK, BM_GETCHECK, 0, 0) != BST_CHECKED; ++i)
            Sleep(50);
        EXPECT_EQ(SendDlgItemMessageW(main, IDC_MODE_ALPHAMASK, BM_GETCHECK, 0, 0), BST_CHECKED);
        PostAlt(main, L't');
        for (int i = 0; i < 100 && !IsWindowEnabled(color); ++i) Sleep(50);
        EXPECT_EQ(SendDlgItemMessageW(main, IDC_MODE_COLOR, BM_GETCHECK, 0, 0), BST_CHECKED);
        EXPECT_TRUE(IsWindowEnabled(color));
    }
}
