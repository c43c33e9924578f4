// tests/color_mask_tests.cpp - the colour combo box, the custom colour,
// picking from the preview, the alpha mask image, and what they cost in GDI
// objects, on the real dialog.
#include <gtest/gtest.h>

#include <windows.h>
#include <cderr.h>

#include <algorithm>
#include <cstring>
#include <cwchar>

#include "window/color_combo.h"

#include "document/item_preview.h"
#include "icon/icon_builder.h"
#include "imaging/bitmap_utils.h"
#include "imaging/bmp_reader.h"
#include "model/colors.h"
#include "resources/resource.h"
#include "support/bitmaps.h"
#include "support/dialog_fixture.h"
#include "window/list_commands.h"
#include "window/main_dialog.h"

namespace {

COLORREF Rgb(const unsigned char* bgr) { return RGB(bgr[2], bgr[1], bgr[0]); }

// Draws one colour item of the dialog's combo box into a 24-bit picture and returns the picture.
HBITMAP DrawItem(HWND dialog, int itemId, ULONG_PTR data, UINT state, int width = 100, int height = 20,
                 HWND control = nullptr)
{
    HBITMAP picture = MakeSection(width, height, 24);
    std::memset(SectionBits(picture), 0x5A, static_cast<size_t>(SectionStride(picture)) * height);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, picture);
    DRAWITEMSTRUCT draw = {};
    draw.CtlType = ODT_COMBOBOX;
    draw.CtlID = IDC_COLOR;
    draw.hwndItem = control;
    draw.itemID = static_cast<UINT>(itemId);
    draw.itemState = state;
    draw.hDC = dc;
    draw.rcItem = {0, 0, width, height};
    draw.itemData = data;
    DrawColorItem(dialog, &draw);
    SelectObject(dc, old);
    DeleteDC(dc);
    GdiFlush();
    return picture;
}

class Colors : public MainDialog {
protected:
    void SetUp() override
    {
        MainDialog::SetUp();
        SetDocumentPreviewSide(Document(), kPreviewSide);  // the clicks below are on a 90 x 90 preview
        Document().customColor = RGB(0, 0, 0);
    }
    void SelectColor(int index)
    {
        SendDlgItemMessageW(dialog, IDC_COLOR, CB_SETCURSEL, index, 0);
        Command(IDC_COLOR, CBN_SELCHANGE);
    }
    // A click on the preview at (x, y) of its picture, the mouse really there.
    void ClickPreview(int x, int y)
    {
        HWND preview = GetDlgItem(dialog, IDC_PREVIEW);
        SetWindowPos(dialog, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        PumpMessages();
        POINT at = {x, y};
        ClientToScreen(preview, &at);
        SetCursorPos(at.x, at.y);
        Command(IDC_PREVIEW, STN_CLICKED);
    }
};

TEST_F(Colors, ItemsAreAsHighAsAgInTheDefaultFontAndFour)
{
    HDC screen = GetDC(nullptr);
    HGDIOBJ old = SelectObject(screen, GetStockObject(DEFAULT_GUI_FONT));
    SIZE size;
    GetTextExtentPoint32W(screen, L"Ag", 2, &size);
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(SendDlgItemMessageW(dialog, IDC_COLOR, CB_GETITEMHEIGHT, 0, 0), size.cy + 4);
    EXPECT_EQ(SendDlgItemMessageW(dialog, IDC_COLOR, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), size.cy + 4);
}

TEST_F(Colors, EachStateOfAnItemIsDrawnInItsColours)
{
    // A disabled box is greyed whether the state says so or only the control is disabled.
    HWND box = GetDlgItem(dialog, IDC_COLOR);
    const struct {
        const char* name;
        UINT state;
        bool disabledControl;
        int background, text;
    } states[] = {
        {"plain", 0, false, COLOR_WINDOW, COLOR_WINDOWTEXT},
        {"selected", ODS_SELECTED, false, COLOR_HIGHLIGHT, COLOR_HIGHLIGHTTEXT},
        {"disabled", ODS_DISABLED, false, COLOR_3DLIGHT, COLOR_GRAYTEXT},
        {"selected in a disabled box", ODS_SELECTED, true, COLOR_3DLIGHT, COLOR_GRAYTEXT},
        {"focus", ODS_FOCUS, false, COLOR_WINDOW, COLOR_WINDOWTEXT},
    };
    for (const auto& s : states) {
        SCOPED_TRACE(s.name);
        EnableWindow(box, !s.disabledControl);
        HBITMAP picture = DrawItem(dialog, 5, 5, s.state, 100, 20, box);  // "Red"
        EnableWindow(box, TRUE);
        const int outline = s.text == COLOR_GRAYTEXT ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT;
        EXPECT_EQ(Rgb(PixelAt(picture, 98, 10)), GetSysColor(s.background));
        EXPECT_EQ(Rgb(PixelAt(picture, 8, 10)), RGB(255, 0, 0));          // inside the swatch
        EXPECT_EQ(Rgb(PixelAt(picture, 2, 10)), GetSysColor(outline));    // its outline
        EXPECT_EQ(Rgb(PixelAt(picture, 14, 10)), GetSysColor(s.background));      // right edge excluded
        // The name is written in the text colour somewhere right of the swatch.
        int textPixels = 0;
        for (int x = 16; x < 60; ++x)
            for (int y = 0; y < 20; ++y) textPixels += Rgb(PixelAt(picture, x, y)) == GetSysColor(s.text);
        EXPECT_GT(textPixels, 5);
        bool focusDrawn = false;  // a dotted frame along the edge
        for (int x = 20; x < 100; ++x) focusDrawn |= Rgb(PixelAt(picture, x, 0)) != GetSysColor(s.background);
        EXPECT_EQ(focusDrawn, s.state == ODS_FOCUS);
        DeleteObject(picture);
    }
    // An empty selection field, or data past the table, is background only.
    for (auto item : {std::pair<int, ULONG_PTR>{-1, 0}, {3, 17}, {3, static_cast<ULONG_PTR>(-1)}}) {
        HBITMAP picture = DrawItem(dialog, item.first, item.second, 0);
        for (int x = 0; x < 100; x += 3) EXPECT_EQ(Rgb(PixelAt(picture, x, 10)), GetSysColor(COLOR_WINDOW)) << x;
        DeleteObject(picture);
    }
    // "Custom..." shows the custom colour in its swatch.
    Document().customColor = RGB(12, 34, 56);
    HBITMAP custom = DrawItem(dialog, 16, 16, 0);
    EXPECT_EQ(Rgb(PixelAt(custom, 8, 10)), RGB(12, 34, 56));
    DeleteObject(custom);
}

TEST_F(Colors, CustomOpensTheColourDialogOnTheCurrentColour)
{
    AddItem(L"first", 24, MODE_EDGE, 4, 1);
    AddItem(L"second", 24, MODE_COLOR, 4, 1).colorIndex = kCustomColorIndex;
    Select(0);
    Document().customColor = RGB(1, 2, 3);
    CHOOSECOLORW seen = {};
    answerColorDialog = [&](LPCHOOSECOLORW cc) {
        seen = *cc;
        cc->lpCustColors[4] = RGB(9, 9, 9);
        cc->rgbResult = RGB(200, 100, 50);
        return TRUE;
    };
    SelectColor(kCustomColorIndex);
    EXPECT_EQ(seen.lStructSize, sizeof(CHOOSECOLORW));
    EXPECT_EQ(seen.hwndOwner, dialog);
    EXPECT_EQ(seen.rgbResult, RGB(1, 2, 3));
    EXPECT_EQ(seen.Flags, static_cast<DWORD>(CC_RGBINIT));
    EXPECT_EQ(seen.lpCustColors, DialogData(dialog).swatches);
    EXPECT_EQ(DialogData(dialog).swatches[4], RGB(9, 9, 9));
    EXPECT_EQ(Document().customColor, RGB(200, 100, 50));
    EXPECT_EQ(Document().items[0].mode, MODE_COLOR);
    EXPECT_EQ(Document().items[0].colorIndex, kCustomColorIndex);

    // The second item shares the colour: its pixels of that colour are now transparent.
    unsigned char* p = SectionBits(Document().items[1].image);
    p[0] = 50, p[1] = 100, p[2] = 200;
    GdiFlush();
    BUILTENTRY entry;
    ASSERT_TRUE(BuildIconEntry(entry, Document().items[1], Document().customColor));
    EXPECT_EQ(entry.andBits[0], 0x80);

    answerColorDialog = nullptr;  // cancelled: the item stays on its colour, the custom colour as it was
    SelectColor(3);
    SelectColor(kCustomColorIndex);
    EXPECT_EQ(Document().customColor, RGB(200, 100, 50));
    EXPECT_EQ(Document().items[0].colorIndex, 3);
    EXPECT_EQ(ComboSelection(IDC_COLOR), 3);
}

TEST_F(Colors, PickingFromThePreviewFindsTheNamedColourFirst)
{
    // Left half 255, 0, 0; right half 254, 0, 0, then black at the bottom.
    ICONITEM& striped = AddItem(L"striped", 24, MODE_COLOR, 90, 90);
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 90; ++x) {
            unsigned char* p = PixelAt(striped.image, x, y);
            p[0] = p[1] = 0;
            p[2] = y >= 80 ? 0 : x < 45 ? 255 : 254;
        }
    GdiFlush();
    striped.preview = CreatePreview(striped.image, 90, 90);
    Select(0);
    Click(IDC_MODE_COLOR);

    ClickPreview(20, 40);
    EXPECT_EQ(striped.colorIndex, 5);  // "Red"
    ClickPreview(70, 40);
    EXPECT_EQ(striped.colorIndex, kCustomColorIndex);
    EXPECT_EQ(Document().customColor, RGB(254, 0, 0));
    EXPECT_EQ(ComboSelection(IDC_COLOR), kCustomColorIndex);
    Document().customColor = RGB(0, 0, 0);
    ClickPreview(20, 85);
    EXPECT_EQ(striped.colorIndex, 0);  // "Black" before the black custom colour

    // In another mode a click changes nothing.
    Click(IDC_MODE_EDGE);
    striped.colorIndex = 7;
    ClickPreview(70, 40);
    EXPECT_EQ(striped.colorIndex, 7);
    EXPECT_EQ(Document().customColor, RGB(0, 0, 0));
}

TEST_F(Colors, PickingFromA32BitImageTakesTheImagesOwnPixel)
{
    ICONITEM& white = AddItem(L"white", 32, MODE_COLOR, 30, 30);
    std::memset(SectionBits(white.image), 0xFF, 30 * 30 * 4);  // opaque white over the grey squares
    GdiFlush();
    white.preview = CreatePreview(white.image, 90, 90);
    Select(0);
    ClickPreview(12, 12);  // a grey square of the checkerboard, where the preview reads 254
    EXPECT_EQ(white.colorIndex, 1);  // "White"
    Document().customColor = RGB(7, 7, 7);
    ClickPreview(120, 12);  // outside the picture: nothing to read
    EXPECT_EQ(white.colorIndex, 1);
    EXPECT_EQ(Document().customColor, RGB(7, 7, 7));
}

}  // namespace

namespace {

std::wstring Corpus(const wchar_t* relative) { return TestDataPath(relative); }

class Masks : public MainDialog {
protected:
    // The Open dialog answers with this file.
    void Choose(const std::wstring& path)
    {
        answerOpenDialog = [path, this](LPOPENFILENAMEW ofn) {
            seen = RecordFileDialog(ofn);
            if (path.size() >= ofn->nMaxFile) return FALSE;
            std::wcscpy(ofn->lpstrFile, path.c_str());
            return TRUE;
        };
        messageBoxCalls.clear();
        Command(IDC_MASKBROWSE);
    }
    FILEDIALOGCALL seen = {};
};

TEST_F(Masks, AMaskOfTheImagesSizeIsKeptWhateverItsDepth)
{
    // pal8.bmp and pal1.bmp are 127 x 64 like rgb24.bmp and rgb32.bmp.
    Drop({Corpus(L"bmpsuite/g/rgb32.bmp")});
    Click(IDC_MODE_ALPHAMASK);
    for (const wchar_t* mask : {L"bmpsuite/g/rgb24.bmp", L"bmpsuite/g/pal8.bmp", L"bmpsuite/g/pal1.bmp",
                                L"bmpsuite/g/rgb32.bmp"}) {
        SCOPED_TRACE(Utf8(mask));
        Choose(Corpus(mask));
        EXPECT_TRUE(messageBoxCalls.empty());
        ASSERT_NE(Document().items[0].mask, nullptr);
        const std::wstring name = std::wstring(mask).substr(std::wstring(mask).find_last_of(L'/') + 1);
        EXPECT_EQ(Document().items[0].maskTitle, name);
        EXPECT_EQ(ControlText(dialog, IDC_MASKNAME), name);
    }
    EXPECT_EQ(seen.ofn.lStructSize, sizeof(OPENFILENAMEW));
    EXPECT_EQ(seen.initial, L"*.bmp;*.png");
    EXPECT_GE(seen.ofn.nMaxFile, 32768u);
    EXPECT_EQ(seen.ofn.nFilterIndex, 0u);
    EXPECT_EQ(seen.title, L"打开 alpha 组件的图像");
    EXPECT_EQ(seen.filter, L"位图和 PNG 图像 (*.bmp;*.png)|*.bmp;*.png|所有文件 (*.*)|*.*|");
    EXPECT_EQ(seen.ofn.Flags,
              static_cast<DWORD>(OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY));
    EXPECT_EQ(std::wstring(seen.ofn.lpstrDefExt), L"bmp");
}

TEST_F(Masks, AFailedChoiceKeepsTheMaskBeforeIt)
{
    Drop({Corpus(L"bmpsuite/g/rgb24.bmp")});
    Click(IDC_MODE_ALPHAMASK);
    const struct {
        const wchar_t* file;
        const wchar_t* message;
    } cases[] = {
        {L"bmpsuite/g/pal8os2.bmp", nullptr},  // the same size: the good mask before each failure
        {L"pngsuite/png/basn2c08.png", L"“basn2c08.png”与图像的大小不一样。"},  // 32 x 32
        {L"bmpsuite/b/shortfile.bmp", L"“shortfile.bmp”不是有效的图像文件。"},
        {L"bmpsuite/b/badplanes.bmp", L"“badplanes.bmp”不是有效的图像文件。"},
        {L"pngsuite/bmp/basn2c08.bmp", L"“basn2c08.bmp”与图像的大小不一样。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf8(c.file));
        Choose(Corpus(L"bmpsuite/g/rgb24.bmp"));  // the item's own file is a fitting mask
        ASSERT_NE(Document().items[0].mask, nullptr);
        HBITMAP old = Document().items[0].mask;
        Choose(Corpus(c.file));
        if (!c.message) {
            EXPECT_TRUE(messageBoxCalls.empty());
            continue;
        }
        ASSERT_EQ(messageBoxCalls.size(), 1u);
        EXPECT_EQ(messageBoxCalls[0].text, c.message);
        EXPECT_EQ(messageBoxCalls[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
        EXPECT_FALSE(messageBoxCalls[0].hasCaption);
        EXPECT_EQ(Document().items[0].mask, old);  // the good mask stays
        EXPECT_EQ(GetObjectType(old), static_cast<DWORD>(OBJ_BITMAP));
        EXPECT_EQ(Document().items[0].maskTitle, L"rgb24.bmp");
        EXPECT_EQ(ControlText(dialog, IDC_MASKNAME), L"rgb24.bmp");
    }
    // Create then writes with that mask: it asks for nothing.
    messageBoxCalls.clear();
    const std::wstring icon = TempFilePath(L"kept-mask.ico");
    answerSaveDialog = [&icon](LPOPENFILENAMEW ofn) {
        std::wcscpy(ofn->lpstrFile, icon.c_str());
        return TRUE;
    };
    Command(IDC_CREATE);
    EXPECT_TRUE(messageBoxCalls.empty());
    EXPECT_TRUE(DeleteFileW(icon.c_str()));
}

TEST_F(Masks, ACancelKeepsTheMaskAndAFailureOfTheDialogIsShown)
{
    Drop({Corpus(L"bmpsuite/g/rgb24.bmp")});
    Click(IDC_MODE_ALPHAMASK);
    Choose(Corpus(L"bmpsuite/g/pal4.bmp"));
    HBITMAP mask = Document().items[0].mask;
    ASSERT_NE(mask, nullptr);

    answerOpenDialog = nullptr;
    Command(IDC_MASKBROWSE);
    EXPECT_TRUE(messageBoxCalls.empty());
    commonDialogError = CDERR_MEMALLOCFAILURE;
    Command(IDC_MASKBROWSE);
    const std::wstring text = SystemText(ERROR_NOT_ENOUGH_MEMORY);
    ASSERT_EQ(messageBoxCalls.size(), 1u);
    EXPECT_EQ(messageBoxCalls[0].text, text);
    EXPECT_EQ(Document().items[0].mask, mask);
    EXPECT_EQ(ControlText(dialog, IDC_MASKNAME), L"pal4.bmp");
}

TEST(BmpReader, ARefusedHeaderReadsAsABadImageAfterAGoodLoad)
{
    HBITMAP good = LoadBitmapFile(TestDataPath(L"bmpsuite/g/rgb24.bmp").c_str());
    ASSERT_NE(good, nullptr);
    DeleteObject(good);
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_EQ(LoadBitmapFile(TestDataPath(L"bmpsuite/b/badplanes.bmp").c_str()), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(-IDS_ERR_BADIMAGE));
}

// The screen's pixels of a window's rectangle, as a person sees them.
std::vector<uint32_t> OnScreen(HWND window)
{
    RECT r;
    GetWindowRect(window, &r);
    HBITMAP shot = MakeSection(r.right - r.left, r.bottom - r.top, 32);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, shot);
    BitBlt(dc, 0, 0, r.right - r.left, r.bottom - r.top, screen, r.left, r.top, SRCCOPY);
    SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    std::vector<uint32_t> pixels = ReadPixels32(shot);
    DeleteObject(shot);
    return pixels;
}

TEST_F(Colors, TheCornerComboStaysOnTopOfItsRadioButton)
{
    AddItem(L"photo", 24, MODE_EDGE);
    Select(0);
    SetWindowPos(dialog, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    PumpMessages();
    HWND corner = GetDlgItem(dialog, IDC_CORNER), edge = GetDlgItem(dialog, IDC_MODE_EDGE);
    const std::vector<uint32_t> shown = OnScreen(corner);
    // Not all one colour: the combo box and its text are there.
    EXPECT_NE(std::count(shown.begin(), shown.end(), shown[shown.size() / 2]), static_cast<long>(shown.size()));

    Click(IDC_MODE_EDGE);
    SetFocus(edge);
    PumpMessages();
    EXPECT_EQ(OnScreen(corner), shown) << "after a click and the focus";
    InvalidateRect(edge, nullptr, TRUE);
    UpdateWindow(edge);
    PumpMessages();
    EXPECT_EQ(OnScreen(corner), shown) << "after a repaint";
}

TEST_F(Masks, TenThousandColourAndMaskCyclesLoseNoGdiObject)
{
    Drop({Corpus(L"bmpsuite/g/rgb24.bmp"), Corpus(L"pngsuite/png/basn6a08.png")});
    Select(0);
    Click(IDC_MODE_ALPHAMASK);
    Choose(Corpus(L"bmpsuite/g/pal8.bmp"));
    HWND color = GetDlgItem(dialog, IDC_COLOR);
    const auto cycle = [&](int number) {
        for (int item = 0; item < 17; item += 4)
            DeleteObject(DrawItem(dialog, item, item, number % 2 ? ODS_SELECTED : ODS_FOCUS));
        RedrawWindow(color, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        Select(number / 8 % 2);
        Click(IDC_MODE_COLOR);
        Command(IDC_PREVIEW, STN_CLICKED);
        Click(IDC_MODE_ALPHAMASK);
        Choose(Corpus(L"bmpsuite/g/pal8.bmp"));
        Choose(Corpus(L"bmpsuite/b/shortfile.bmp"));
        Choose(Corpus(L"pngsuite/bmp/basn2c08.bmp"));
    };
    // A cycle on each item first: the first ones leave an object the system
    // keeps for the process (one, under Wine); a leak shows in the cycles after.
    cycle(0);
    cycle(8);
    PumpMessages();
    const size_t before = GdiCapacity();
    for (int number = 16; number < 10000; number += 8) cycle(number);
    PumpMessages();
    EXPECT_EQ(GdiCapacity(), before);
}

}  // namespace
