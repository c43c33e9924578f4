// tests/list_commands_tests.cpp - Delete, Up, Down and Clear on the real
// dialog, the list and list box kept in step, and every bitmap deleted once.
#include <gtest/gtest.h>

#include "window/list_commands.h"

#include "resources/resource.h"
#include "support/bitmaps.h"
#include "support/dialog_fixture.h"

namespace {

// GetObjectType returns 0 for a handle that has been deleted, so this asks GDI itself and not the
// list.
bool Alive(HBITMAP bitmap) { return GetObjectType(bitmap) == OBJ_BITMAP; }

class ListCommands : public MainDialog {
protected:
    // Items "a", "b", ... each with bitmaps, settings and PNG bytes of its own.
    void AddItems(int count)
    {
        for (int i = 0; i < count; ++i) {
            const std::wstring title(1, static_cast<wchar_t>(L'a' + i));
            // The width grows with i, so neighbouring items differ in image size as well as in
            // title.
            ICONITEM& item = AddItem(title.c_str(), 32, MODE_ALPHAMASK, 8 + i, 8);
            item.preview = MakeSection(90, 90, 24);
            item.mask = MakeSection(8 + i, 8, 24);
            item.maskTitle = L"mask-" + title;
            // Corner and flags stay within 0 to 3, and the first four items all get different
            // values, so a field left behind by a move is noticed.
            item.corner = i % 4;
            item.colorIndex = i;
            item.flags = static_cast<uint32_t>(i % 4);
            item.pngData.Append(title.c_str(), sizeof(wchar_t));
        }
    }

    // Joins the one-letter titles into a word such as "abc" and checks the list box on the way, so
    // every call is also an assertion. EXPECT does not stop the test, and the caller still gets
    // the titles.
    std::wstring Titles()
    {
        std::wstring titles;
        for (const ICONITEM& item : Document().items) titles += item.title;
        std::wstring entries;
        for (const std::wstring& e : ListEntries(dialog)) entries += e;
        EXPECT_EQ(entries, titles);  // the list box always shows the list
        return titles;
    }
};

// Deletes from the start, middle and end of the list, from a list of one, and with nothing
// selected. Deleting b from abc leaves c at index 1, which becomes selected; deleting c leaves no
// index 2, so the selection drops to 1.
TEST_F(ListCommands, DeleteSelectsTheItemThatTookThePlaceElseTheOneBefore)
{
    const struct {
        int count, selection;
        const wchar_t* left;
        int selected;
    } cases[] = {{3, 0, L"bc", 0}, {3, 1, L"ac", 1}, {3, 2, L"ab", 1}, {1, 0, L"", -1}, {2, -1, L"ab", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " items, delete " << c.selection);
        // Gives each case a fresh dialog. The test framework has already called SetUp and will
        // call TearDown at the end, so this order keeps the two paired.
        TearDown();
        SetUp();
        AddItems(c.count);
        // The copy keeps the handle values, so they can still be checked once the items are gone.
        std::vector<ICONITEM> before = Document().items;
        Select(c.selection);
        Command(IDC_DELETE);
        EXPECT_EQ(Titles(), c.left);
        EXPECT_EQ(Selection(), c.selected);
        for (size_t i = 0; i < before.size(); ++i) {
            // A selection of -1 matches no index, so in that case every bitmap must survive.
            const bool deleted = static_cast<int>(i) == c.selection;
            EXPECT_EQ(Alive(before[i].image), !deleted);
            EXPECT_EQ(Alive(before[i].preview), !deleted);
            EXPECT_EQ(Alive(before[i].mask), !deleted);
        }
        if (c.selected >= 0) {
            EXPECT_EQ(SendDlgItemMessageW(dialog, IDC_PREVIEW, STM_GETIMAGE, IMAGE_BITMAP, 0),
                      reinterpret_cast<LRESULT>(Document().items[c.selected].preview));
        } else {
            EXPECT_FALSE(Enabled(IDC_DELETE));
            EXPECT_EQ(SendDlgItemMessageW(dialog, IDC_PREVIEW, STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
        }
    }
}

// Follows b through the list abc: up to bac, down through abc to acb, with moves past either end
// and moves without a selection changing nothing.
TEST_F(ListCommands, MovedItemsTakeEveryFieldAlong)
{
    AddItems(3);
    const std::vector<ICONITEM> before = Document().items;
    auto expectSame = [](const ICONITEM& a, const ICONITEM& b) {
        EXPECT_EQ(a.title, b.title);
        // Handles are compared, not pixels: a move must carry the same bitmap along and not a copy
        // of it.
        EXPECT_EQ(a.image, b.image);
        EXPECT_EQ(a.preview, b.preview);
        EXPECT_EQ(a.mask, b.mask);
        EXPECT_EQ(a.maskTitle, b.maskTitle);
        EXPECT_EQ(a.mode, b.mode);
        EXPECT_EQ(a.corner, b.corner);
        EXPECT_EQ(a.colorIndex, b.colorIndex);
        EXPECT_EQ(a.flags, b.flags);
        // The size is passed explicitly because the bytes of a wide letter include a zero, which
        // would otherwise end the string early.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(a.pngData.data), a.pngData.size),
                  std::string(reinterpret_cast<char*>(b.pngData.data), b.pngData.size));
    };

    Select(1);
    Command(IDC_UP);
    EXPECT_EQ(Titles(), L"bac");
    EXPECT_EQ(Selection(), 0);
    expectSame(Document().items[0], before[1]);
    expectSame(Document().items[1], before[0]);
    EXPECT_EQ(ControlText(dialog, IDC_MASKNAME), L"mask-b");  // the moved item is still shown
    EXPECT_FALSE(Enabled(IDC_UP));

    Command(IDC_UP);  // already first
    Command(IDC_DOWN);
    Command(IDC_DOWN);
    EXPECT_EQ(Titles(), L"acb");
    EXPECT_EQ(Selection(), 2);
    expectSame(Document().items[2], before[1]);
    expectSame(Document().items[1], before[2]);
    Command(IDC_DOWN);  // already last
    EXPECT_EQ(Titles(), L"acb");

    Select(-1);
    Command(IDC_UP);
    Command(IDC_DOWN);
    EXPECT_EQ(Titles(), L"acb");
    // Moving only reorders the list, so all the original bitmaps must still exist.
    for (const ICONITEM& item : before) EXPECT_TRUE(Alive(item.image) && Alive(item.preview) && Alive(item.mask));
}

TEST_F(ListCommands, ClearDeletesEveryBitmapAndEmptiesTheDialog)
{
    AddItems(3);
    const std::vector<ICONITEM> before = Document().items;
    Select(1);
    // Makes sure the field is filled first, so that finding it empty after Clear means something.
    EXPECT_EQ(ControlText(dialog, IDC_MASKNAME), L"mask-b");
    Command(IDC_CLEAR);
    EXPECT_TRUE(Document().items.empty());
    EXPECT_EQ(Titles(), L"");
    EXPECT_EQ(ControlText(dialog, IDC_MASKNAME), L"");
    EXPECT_FALSE(Enabled(IDC_CREATE));
    EXPECT_FALSE(Enabled(IDC_CLEAR));
    for (const ICONITEM& item : before) EXPECT_FALSE(Alive(item.image) || Alive(item.preview) || Alive(item.mask));
}

// Starts with a selected and right-clicks c. Only c may disappear, which shows that the click
// moved the selection before the menu command ran.
TEST_F(ListCommands, RightClickSelectsTheItemUnderTheMouseAndItsMenuDeletesIt)
{
    AddItems(3);
    Select(0);
    HWND list = GetDlgItem(dialog, IDC_IMAGELIST);
    RECT item;
    SendMessageW(list, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&item));
    POINT at = {item.left + 3, item.top + 2};
    // LB_GETITEMRECT gives client coordinates, while WM_CONTEXTMENU carries screen coordinates.
    ClientToScreen(list, &at);
    // The menu runs its own loop: the keys waiting in the queue choose its one item.
    SetForegroundWindow(dialog);
    SetFocus(list);
    // The keys must be posted before the menu message is sent, because that call does not return
    // until the menu closes.
    PostMessageW(list, WM_KEYDOWN, VK_DOWN, 0);
    PostMessageW(list, WM_KEYDOWN, VK_RETURN, 0);
    SendMessageW(dialog, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list), MAKELPARAM(at.x, at.y));
    PumpMessages();
    EXPECT_EQ(Titles(), L"ab");
    EXPECT_EQ(Selection(), 1);

    // Elsewhere in the dialog no menu opens, and nothing changes.
    SendMessageW(dialog, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(dialog), MAKELPARAM(at.x, at.y));
    PumpMessages();
    EXPECT_EQ(Titles(), L"ab");
}

}  // namespace
