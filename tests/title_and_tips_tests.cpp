// tests/title_and_tips_tests.cpp - the window's title (the file last created,
// the mark of unsaved work) and the tooltips that show clipped names whole.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "document/icon_document.h"
#include "resources/resource.h"
#include "support/dialog_fixture.h"
#include "support/test_support.h"
#include "window/clipped_text_tip.h"
#include "window/window_title.h"

namespace {

TEST(WindowTitle, NamesTheFileLastCreatedAndMarksUnsavedWork)
{
    const struct {
        const wchar_t* target;
        bool unsaved;
        const wchar_t* title;
    } cases[] = {
        {L"", false, L"Pictavor ver. 2.7"},
        {L"", true, L"*Pictavor ver. 2.7"},
        {L"Z:\\icons\\app.ico", false, L"app.ico - Pictavor ver. 2.7"},
        {L"C:/work/光标 🎨.cur", true, L"*光标 🎨.cur - Pictavor ver. 2.7"},
        {L"\\\\?\\C:\\a\\b.ani", false, L"b.ani - Pictavor ver. 2.7"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MakeWindowTitle(L"Pictavor ver. 2.7", c.target, c.unsaved), c.title) << Utf8(c.title);
}

// The dialog's title follows the list: marked once an item comes, unmarked
// when what it shows was written; Clear forgets the file.
TEST_F(MainDialog, TheTitleFollowsTheList)
{
    EXPECT_EQ(WindowText(dialog), L"Pictavor ver. 2.7");
    AddItem(L"a.png", 32, MODE_ALPHA);
    Select(0);
    EXPECT_EQ(WindowText(dialog), L"*Pictavor ver. 2.7");
    MarkDocumentWritten(Document());
    Document().writtenPath = L"Z:\\out\\app.ico";
    Select(0);
    EXPECT_EQ(WindowText(dialog), L"app.ico - Pictavor ver. 2.7");
    Click(IDC_MODE_OPAQUE);
    EXPECT_EQ(WindowText(dialog), L"*app.ico - Pictavor ver. 2.7");
    messageBoxCalls.clear();
    Command(IDC_CLEAR);
    // The question before the list goes carries the program's name, not the marked title.
    ASSERT_EQ(messageBoxCalls.size(), 1u);
    EXPECT_EQ(messageBoxCalls[0].caption, L"Pictavor ver. 2.7");
    EXPECT_EQ(WindowText(dialog), L"Pictavor ver. 2.7");
}

// A name clipped by its control is the tip's text; one shown whole gives none.
TEST_F(MainDialog, ClippedNamesShowWholeAsTips)
{
    const std::wstring longName = L"a mask image with a file name far longer than its place in the window.png";
    ICONITEM& item = AddItem(L"short.png", 24, MODE_ALPHAMASK);
    item.maskTitle = L"m.png";
    AddItem((L"an icon whose title is wider than the list, " + longName).c_str(), 24);
    Select(0);
    HWND mask = GetDlgItem(dialog, IDC_MASKNAME);
    EXPECT_EQ(ClippedTextAt(mask, {1, 1}), L"");
    Document().items[0].maskTitle = longName;
    Select(0);
    EXPECT_EQ(ClippedTextAt(mask, {1, 1}), longName);

    HWND list = GetDlgItem(dialog, IDC_IMAGELIST);
    RECT row;
    SendMessageW(list, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row));
    EXPECT_EQ(ClippedTextAt(list, {2, row.top + 1}), Document().items[1].title);
    SendMessageW(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
    EXPECT_EQ(ClippedTextAt(list, {2, row.top + 1}), L"");
    // Scrolled sideways, a short title's start is hidden too.
    SendMessageW(list, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 40), 0);
    EXPECT_EQ(ClippedTextAt(list, {2, row.top + 1}), L"short.png");
    EXPECT_EQ(ClippedTextAt(list, {2, row.bottom + 3 * (row.bottom - row.top)}), L"");  // below the last row
}

// The dialog's tooltip knows the list and the mask name as its tools, and the
// dialog answers its question for the text with the whole clipped name.
TEST_F(MainDialog, TheTooltipAsksTheDialogForTheClippedName)
{
    const std::wstring longName = L"a mask image with a file name far longer than its place.png";
    ICONITEM& item = AddItem(L"short.png", 24, MODE_ALPHAMASK);
    item.maskTitle = longName;
    Select(0);
    HWND tip = nullptr;
    for (HWND w = FindWindowW(TOOLTIPS_CLASSW, nullptr); w; w = FindWindowExW(nullptr, w, TOOLTIPS_CLASSW, nullptr))
        if (GetWindow(w, GW_OWNER) == dialog) tip = w;
    ASSERT_NE(tip, nullptr);
    std::vector<HWND> tools;
    for (LRESULT i = 0; i < SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0); ++i) {
        TTTOOLINFOW tool = {};
        tool.cbSize = sizeof tool;
        ASSERT_TRUE(SendMessageW(tip, TTM_ENUMTOOLSW, i, reinterpret_cast<LPARAM>(&tool)));
        EXPECT_EQ(tool.hwnd, dialog);
        tools.push_back(reinterpret_cast<HWND>(tool.uId));
    }
    HWND mask = GetDlgItem(dialog, IDC_MASKNAME);
    EXPECT_EQ(tools, (std::vector<HWND>{GetDlgItem(dialog, IDC_IMAGELIST), mask}));

    NMTTDISPINFOW info = {};
    info.hdr = {tip, reinterpret_cast<UINT_PTR>(mask), TTN_GETDISPINFOW};
    RECT name;
    GetWindowRect(mask, &name);
    SetCursorPos(name.left + 2, name.top + 2);
    SendMessageW(dialog, WM_NOTIFY, info.hdr.idFrom, reinterpret_cast<LPARAM>(&info));
    ASSERT_NE(info.lpszText, nullptr);
    EXPECT_EQ(std::wstring(info.lpszText), longName);
}

}  // namespace
