// tests/add_icons_tests.cpp - icons, cursors and programs entering the list
// through the real add path: one item per entry in the file's order with its
// title, written again byte for byte by the real Create command, the chooser
// of a program's icon groups, and hostile icons.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <cwchar>
#include <string>
#include <vector>

#include "document/display_title.h"

#include "icon/icon_reader.h"
#include "icon/program_icons.h"
#include "imaging/file_kind.h"
#include "resources/resource.h"
#include "support/bitmaps.h"
#include "support/dialog_fixture.h"
#include "support/hand_icons.h"
#include "support/icon_samples.h"
#include "support/test_support.h"
#include "window/add_files.h"
#include "window/icon_group_chooser.h"
#include "window/list_commands.h"

namespace {

uint32_t U16(const unsigned char* p) { return p[0] | p[1] << 8; }
uint32_t U32(const unsigned char* p) { return U16(p) | U16(p + 2) << 16; }

std::wstring FileName(const std::wstring& path) { return path.substr(path.find_last_of(L"\\/") + 1); }

std::vector<unsigned char> Bytes(const DataStream& s) { return std::vector<unsigned char>(s.data, s.data + s.size); }

// The titles the entries must get, from the reader itself.
std::vector<std::wstring> EntryTitles(const std::wstring& fileTitle, const ICONENTRIES& icon)
{
    std::vector<std::wstring> titles;
    for (const ICONENTRY& e : icon.entries) {
        wchar_t text[512];
        if (e.png)
            std::swprintf(text, 512, L"%ls (%d × %d, PNG)", fileTitle.c_str(), e.width, e.height);
        else
            std::swprintf(text, 512, L"%ls (%d × %d, %d 位)", fileTitle.c_str(), e.width, e.height, e.bitCount);
        titles.push_back(text);
    }
    return titles;
}

// Each entry of an icon file: its 16-byte record and its bytes.
struct FILEENTRY {
    std::vector<unsigned char> record, bytes;
    bool operator==(const FILEENTRY& o) const { return record == o.record && bytes == o.bytes; }
};
std::vector<FILEENTRY> FileEntries(const std::vector<unsigned char>& file)
{
    std::vector<FILEENTRY> entries;
    for (uint32_t i = 0; file.size() >= 6 && i < U16(&file[4]) && 6 + 16 * (i + 1) <= file.size(); ++i) {
        const unsigned char* r = &file[6 + 16 * i];
        const uint32_t size = U32(r + 8), offset = U32(r + 12);
        if (static_cast<uint64_t>(offset) + size > file.size()) break;
        entries.push_back({std::vector<unsigned char>(r, r + 8),
                           std::vector<unsigned char>(file.begin() + offset, file.begin() + offset + size)});
    }
    return entries;
}

std::vector<std::wstring> ChooserRows(HWND box)
{
    std::vector<std::wstring> rows;
    const LRESULT count = SendDlgItemMessageW(box, IDC_GROUPLIST, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        std::wstring row(static_cast<size_t>(SendDlgItemMessageW(box, IDC_GROUPLIST, LB_GETTEXTLEN, i, 0)), L'\0');
        SendDlgItemMessageW(box, IDC_GROUPLIST, LB_GETTEXT, i, reinterpret_cast<LPARAM>(&row[0]));
        rows.push_back(row);
    }
    return rows;
}

// The chooser's answer: selects the group at `index` and ends the dialog as a
// double click on it does; records what the dialog showed.
struct CHOOSERSEEN {
    std::wstring caption;
    std::vector<std::wstring> rows;
    LRESULT firstSelection = -2;
};
std::function<INT_PTR(HWND)> PickGroup(int index, CHOOSERSEEN* seen)
{
    return [index, seen](HWND box) -> INT_PTR {
        if (seen) {
            seen->caption = WindowText(box);
            seen->rows = ChooserRows(box);
            seen->firstSelection = SendDlgItemMessageW(box, IDC_GROUPLIST, LB_GETCURSEL, 0, 0);
        }
        if (index < 0) {
            SendMessageW(box, WM_COMMAND, IDCANCEL, 0);
            return IDCANCEL;
        }
        SendDlgItemMessageW(box, IDC_GROUPLIST, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
        SendMessageW(box, WM_COMMAND, MAKEWPARAM(IDC_GROUPLIST, LBN_DBLCLK),
                     reinterpret_cast<LPARAM>(GetDlgItem(box, IDC_GROUPLIST)));
        return IDOK;
    };
}

class AddIcons : public MainDialog {
protected:
    // Writes the list with the real Create command and returns the file.
    std::vector<unsigned char> Create()
    {
        const std::wstring path = temp.Later(TempFilePath(L"created.ico"));
        answerSaveDialog = [path](LPOPENFILENAMEW ofn) {
            std::wcscpy(ofn->lpstrFile, path.c_str());
            return TRUE;
        };
        Command(IDC_CREATE);
        return ReadWholeFile(path);
    }
    TempFiles temp;
};

// Icons the program wrote and icons made by hand, a cursor among them: every
// entry one item in order, kept byte for byte, and an icon written again as it was.
TEST_F(AddIcons, EveryEntryBecomesAnItemAndIsWrittenAgainByteForByte)
{
    SAMPLEITEMS written;
    AddEveryKindOfItem(written);
    std::vector<std::vector<unsigned char>> hand;
    for (int bits : {1, 4, 8, 16, 24, 32}) hand.push_back(MakeBitmapEntry({33, 5, bits, bits == 32}));
    hand.push_back(MakeBitmapEntry({7, 3, 8, false, true}));  // a 12-byte header
    hand.push_back(ReadWholeFile(TestDataPath(L"pngsuite/png/basn3p02.png")));
    const std::vector<unsigned char> program = WriteItemsAsIcon(written.list);
    ASSERT_FALSE(program.empty());
    struct CASE {
        std::wstring path;
        bool sameFileAgain;  // a cursor's records become an icon's
    };
    const CASE cases[] = {
        {temp.Write(TempFilePath(L"每一种.ico"), program), true},
        {temp.Write(TempFilePath(L"hand.ico"), MakeIconFile(hand)), true},
        {temp.Write(TempFilePath(L"hand.cur"), MakeIconFile(hand, 2)), false},
        {temp.Write(TempFilePath(L"icon-inside.png"), MakeIconFile(hand)), true},  // the content decides
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(Utf8(c.path));
        Command(IDC_CLEAR);
        const std::vector<unsigned char> file = ReadWholeFile(c.path);
        ICONENTRIES icon;
        ASSERT_TRUE(ReadIconBytes(file.data(), file.size(), icon));
        Drop({c.path});
        EXPECT_TRUE(messageBoxCalls.empty());
        ASSERT_EQ(Document().items.size(), icon.entries.size());
        EXPECT_EQ(ListEntries(dialog), EntryTitles(FileName(c.path), icon));
        EXPECT_EQ(Selection(), static_cast<int>(Document().items.size()) - 1);
        for (size_t i = 0; i < Document().items.size(); ++i) {
            EXPECT_EQ(Document().items[i].mode, MODE_ALPHA) << i;
            EXPECT_EQ(Document().items[i].flags, ITEM_HAS_ENTRY | (icon.entries[i].png ? ITEM_EMBED_PNG : 0u)) << i;
            EXPECT_EQ(Bytes(Document().items[i].entryData), Bytes(icon.entries[i].bytes)) << i;
        }
        const std::vector<unsigned char> again = Create();
        EXPECT_TRUE(messageBoxCalls.empty());
        if (c.sameFileAgain) {
            EXPECT_EQ(again, file);
        } else {
            const std::vector<FILEENTRY> entries = FileEntries(again);
            ASSERT_EQ(entries.size(), icon.entries.size());
            for (size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(entries[i].bytes, Bytes(icon.entries[i].bytes));
        }
    }

    // One new image beside the read entries changes nothing in them.
    Command(IDC_CLEAR);
    Drop({cases[0].path, TestDataPath(L"pngsuite/png/basn6a08.png")});
    const std::vector<FILEENTRY> before = FileEntries(program), after = FileEntries(Create());
    ASSERT_EQ(after.size(), before.size() + 1);
    for (size_t i = 0; i < before.size(); ++i) EXPECT_TRUE(after[i] == before[i]) << i;
}

// Wine's own programs: the first group, or the chooser where there are several.
// The information of an entry's item gives the entry's own depth, as its title does.
TEST_F(AddIcons, TheInformationShowsTheEntrysOwnDepth)
{
    const std::wstring path = temp.Write(TempFilePath(L"depths.ico"),
                                         MakeIconFile({MakeBitmapEntry({16, 16, 1}), MakeBitmapEntry({16, 16, 4}),
                                                       MakeBitmapEntry({32, 32, 8}), MakeBitmapEntry({24, 24, 24})}));
    Drop({path});
    ASSERT_EQ(Document().items.size(), 4u);
    const int bits[] = {1, 4, 8, 24};
    for (int i = 0; i < 4; ++i) {
        Select(i);
        const std::wstring info = ControlText(dialog, IDC_INFO);
        EXPECT_NE(info.find(L"位深:\t" + std::to_wstring(bits[i]) + L"\r\n"), std::wstring::npos) << Utf8(info);
        EXPECT_NE(Document().items[i].title.find(L" " + std::to_wstring(bits[i]) + L" 位)"), std::wstring::npos);
    }
}

TEST_F(AddIcons, ProgramsGiveTheirFirstIconGroupOrTheOneChosen)
{
    size_t single = 0, several = 0;
    for (const std::wstring& path : WineProgramPaths()) {
        SCOPED_TRACE(Utf8(path));
        std::vector<ICONGROUP> groups;
        ASSERT_TRUE(ListIconGroupsOfFile(path, groups));
        const size_t wanted = groups.size() > 1 ? 1 : 0;
        if ((groups.size() > 1 ? several : single) >= 2) continue;  // two of each kind do
        ++(groups.size() > 1 ? several : single);

        Command(IDC_CLEAR);
        messageBoxCalls.clear();
        dialogBoxCalls.clear();
        CHOOSERSEEN seen;
        answerDialogBox = PickGroup(static_cast<int>(wanted), &seen);
        Drop({path});
        EXPECT_TRUE(messageBoxCalls.empty());
        EXPECT_EQ(dialogBoxCalls.size(), groups.size() > 1 ? 1u : 0u);
        if (groups.size() > 1) {
            EXPECT_EQ(dialogBoxCalls[0], static_cast<UINT>(IDD_CHOOSEICON));
            EXPECT_EQ(seen.caption, L"选择图标");
            EXPECT_EQ(seen.firstSelection, 0);
        }

        ICONENTRIES icon;
        ASSERT_TRUE(ReadIconGroupOfFile(path, groups[wanted], icon));
        ASSERT_EQ(Document().items.size(), icon.entries.size());
        EXPECT_EQ(ListEntries(dialog), EntryTitles(FileName(path), icon));
        // Written again, each entry keeps its bytes and its group's record.
        const std::vector<FILEENTRY> entries = FileEntries(Create());
        ASSERT_EQ(entries.size(), icon.entries.size());
        for (size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(entries[i].bytes, Bytes(icon.entries[i].bytes)) << i;
            EXPECT_EQ(std::memcmp(entries[i].record.data(), &icon.entries[i].record, 8), 0) << i;
        }
    }
    EXPECT_GE(several, 1u);
}

// A program at a path of more than 300 characters, through folders named with
// Chinese characters and an emoji: read once as bytes, it adds as anywhere else.
TEST_F(AddIcons, AProgramAtALongPathIsAdded)
{
    std::wstring source;
    std::vector<ICONGROUP> groups;
    for (const std::wstring& path : WineProgramPaths())
        if (ListIconGroupsOfFile(path, groups) && groups.size() == 1) {
            source = path;
            break;
        }
    ASSERT_FALSE(source.empty());
    const std::wstring program = temp.Copy(source, LongFolder(temp) + L"\\程序 🎨.exe");
    ASSERT_GT(program.size(), 300u);
    ICONENTRIES icon;
    ASSERT_TRUE(ReadIconGroupOfFile(source, groups[0], icon));

    AddImageFile(dialog, program.c_str());
    EXPECT_TRUE(messageBoxCalls.empty()) << (messageBoxCalls.empty() ? "" : Utf8(messageBoxCalls[0].text));
    EXPECT_EQ(ListEntries(dialog), EntryTitles(L"程序 🎨.exe", icon));
    const std::vector<FILEENTRY> entries = FileEntries(Create());
    ASSERT_EQ(entries.size(), icon.entries.size());
    for (size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(entries[i].bytes, Bytes(icon.entries[i].bytes)) << i;
}

TEST_F(AddIcons, TheChooserListsTheGroupsAndCancelAddsNothingFromThatFile)
{
    std::wstring library;
    std::vector<ICONGROUP> groups;
    for (const std::wstring& path : WineProgramPaths())
        if (ListIconGroupsOfFile(path, groups) && groups.size() > 1) {
            library = path;
            break;
        }
    ASSERT_FALSE(library.empty());

    // What it shows, and OK with the first group as it starts.
    std::vector<std::wstring> rows;
    answerDialogBox = [&](HWND box) -> INT_PTR {
        rows = ChooserRows(box);
        SendMessageW(box, WM_COMMAND, IDOK, 0);
        return IDOK;
    };
    Drop({library});
    ASSERT_EQ(rows.size(), groups.size());
    for (size_t i = 0; i < groups.size(); ++i) EXPECT_EQ(rows[i], DescribeIconGroup(groups[i]));
    EXPECT_EQ(Document().items.size(), groups[0].sizes.size());

    // Cancel: nothing from the program, nothing said; the other files still add.
    Command(IDC_CLEAR);
    messageBoxCalls.clear();
    answerDialogBox = PickGroup(-1, nullptr);
    Drop({TestDataPath(L"bmpsuite/g/rgb24.bmp"), library, TestDataPath(L"pngsuite/png/basn6a08.png")});
    EXPECT_TRUE(messageBoxCalls.empty());
    EXPECT_EQ(ListEntries(dialog), (std::vector<std::wstring>{L"rgb24.bmp", L"basn6a08.png"}));
}

TEST_F(AddIcons, ADescribedGroupNamesItsSizes)
{
    ICONGROUP named;
    named.name = L"MAINICON";
    named.sizes = {{16, 16, 4}, {256, 256, 32}};
    ICONGROUP numbered;
    numbered.id = 7;
    numbered.sizes = {{48, 32, 0}};
    EXPECT_EQ(DescribeIconGroup(named), L"MAINICON：16 × 16 (4 位), 256 × 256 (32 位)");
    EXPECT_EQ(DescribeIconGroup(numbered), L"7：48 × 32");
}

// The reader's hostile icons through the add path: one box for each file that
// lost anything, the readable entries added, nothing from a refused file.
TEST_F(AddIcons, HostileIconsGetOneBoxEachAndAddOnlyWhatIsReadable)
{
    const std::wstring skipped = L" 个图标项无法读取，已跳过；其余的已添加。";
    const std::vector<HOSTILEICON> hostile = HostileIcons();
    std::vector<std::wstring> paths;
    size_t expectedItems = 0;
    std::vector<std::wstring> expectedBoxes;
    std::vector<size_t> items, boxes;  // each file's
    for (size_t i = 0; i < hostile.size(); ++i) {
        const HOSTILEICON& c = hostile[i];
        paths.push_back(temp.Write(TempFilePath(L"hostile-" + std::to_wstring(i) + L".ico"), c.file));
        // A BMP file among them is an image, whatever its name.
        const bool bmp = DetectFileKind(c.file.data(), c.file.size()) == FILEKIND_BMP;
        items.push_back(bmp ? 1 : c.entries);
        boxes.push_back(!bmp && c.error != ICONERR_NONE ? 1 : 0);
        expectedItems += items.back();
        if (bmp || c.error == ICONERR_NONE) continue;
        const std::wstring title = GetDisplayTitle(paths.back().c_str());
        if (c.entries == 0)
            expectedBoxes.push_back(c.error == ICONERR_OVER_BUDGET ? L"图像“" + title + L"”太大，无法打开。"
                                                                   : L"“" + title + L"”不是有效的图像文件。");
        else
            expectedBoxes.push_back(L"“" + title + L"”中有 1" + skipped);
    }
    Drop(paths);  // the first adds set up what stays for the process
    Command(IDC_CLEAR);
    PumpMessages();
    messageBoxCalls.clear();
    const size_t gdi = GdiCapacity();
    for (size_t i = 0; i < hostile.size(); ++i) {
        SCOPED_TRACE(hostile[i].what);
        const size_t itemsBefore = Document().items.size(), boxesBefore = messageBoxCalls.size();
        Drop({paths[i]});
        EXPECT_EQ(Document().items.size() - itemsBefore, items[i]);
        EXPECT_EQ(messageBoxCalls.size() - boxesBefore, boxes[i]);
    }
    EXPECT_EQ(Document().items.size(), expectedItems);
    std::vector<std::wstring> shown;
    for (const MESSAGEBOXCALL& call : messageBoxCalls) shown.push_back(call.text);
    EXPECT_EQ(shown, expectedBoxes);
    Command(IDC_CLEAR);
    PumpMessages();
    EXPECT_EQ(GdiCapacity(), gdi);
}

// The real program and the system's own modal dialog: the chooser shows
// while the main window waits, and its Cancel adds nothing.
TEST(Program, ShowsTheChooserForAProgramWithSeveralIconGroups)
{
    std::wstring library;
    for (const std::wstring& path : WineProgramPaths()) {
        std::vector<ICONGROUP> groups;
        if (ListIconGroupsOfFile(path, groups) && groups.size() > 1) {
            library = path;
            break;
        }
    }
    ASSERT_FALSE(library.empty());
    const std::wstring line = L"\"" + BinaryPath(L"Pictavor.exe") + L"\" \"" + library + L"\" \"" +
                              TestDataPath(L"bmpsuite/g/rgb24.bmp") + L"\"";
    RUNNING running;
    ASSERT_TRUE(Start(line, running));
    HWND chooser = running.window;
    EXPECT_EQ(WindowText(chooser), L"选择图标");
    EXPECT_EQ(SendDlgItemMessageW(chooser, IDC_GROUPLIST, LB_GETCURSEL, 0, 0), 0);
    PostMessageW(chooser, WM_COMMAND, IDCANCEL, 0);

    HWND main = WaitForWindow(running, chooser);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(WindowText(main), L"*Pictavor ver. 2.7");  // its image is not in a file yet
    EXPECT_EQ(ListEntries(main), std::vector<std::wstring>{L"rgb24.bmp"});
    PostMessageW(main, WM_SYSCOMMAND, SC_CLOSE, 0);
    HWND question = WaitForWindow(running, main);  // the list holds an image: 是 lets it go
    ASSERT_NE(question, nullptr);
    PostMessageW(question, WM_COMMAND, MAKEWPARAM(IDYES, BN_CLICKED), 0);
    EXPECT_EQ(WaitForExit(running), 0u);
}

}  // namespace
