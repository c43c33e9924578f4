// tests/sizes_command_tests.cpp - the command "生成标准尺寸..." on the real
// dialog: the sizes dialog as it opens and as it is clicked, the new items in
// the source's place, and cancels and failures that change nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/resource.h"

#include "document/item_title.h"
#include "icon/sized_images.h"
#include "model/colors.h"
#include "support/bitmaps.h"
#include "support/dialog_fixture.h"

namespace {

// The dialog's size boxes have consecutive ids from IDC_SIZE_FIRST, in the order of
// kStandardSides, so box i stands for kStandardSides[i]. The loops and SidesWhere depend on this
// pairing.
constexpr int kSideCount = sizeof kStandardSides / sizeof kStandardSides[0];
const wchar_t kCaption[] = L"生成标准尺寸";

bool IsMinimal(int side)
{
    for (int m : kMinimalSides)
        if (m == side) return true;
    return false;
}

bool BoxChecked(HWND window, int id) { return IsDlgButtonChecked(window, id) == BST_CHECKED; }
bool BoxEnabled(HWND window, int id) { return IsWindowEnabled(GetDlgItem(window, id)) != FALSE; }
// SendDlgItemMessageW returns after the click has been handled, so the box states can be read on
// the next line without pumping messages.
void Press(HWND window, int id) { SendDlgItemMessageW(window, id, BM_CLICK, 0, 0); }

// Which of the 14 boxes `test` holds for, as "16 20 ..." for readable failures.
template <typename Test>
std::string Sides(Test test)
{
    // A space follows each side, and no match gives an empty string. The expected lists come from
    // this same function, so the trailing space never makes two equal sets differ.
    std::string sides;
    for (int i = 0; i < kSideCount; ++i)
        if (test(IDC_SIZE_FIRST + i)) sides += std::to_string(kStandardSides[i]) + " ";
    return sides;
}
template <typename Pick>
std::string SidesWhere(Pick pick)
{
    // Turns the id back into a side, so a rule about sizes gives a string that compares directly
    // with one read from the boxes.
    return Sides([&](int id) { return pick(kStandardSides[id - IDC_SIZE_FIRST]); });
}

// Every item's title, image, mode and flags, and the selection: what a
// command that changes nothing leaves as it was.
struct SNAPSHOT {
    std::vector<std::wstring> titles, entries;
    // Images are compared by handle, not by pixels, so an item given a new bitmap with the same
    // picture counts as changed.
    std::vector<HBITMAP> images;
    std::vector<int> modes;
    int selection;
    bool operator==(const SNAPSHOT& o) const
    {
        return titles == o.titles && entries == o.entries && images == o.images && modes == o.modes &&
               selection == o.selection;
    }
};

class SizesCommand : public MainDialog {
protected:
    SNAPSHOT Snapshot()
    {
        // The initialisers follow the member order: titles, entries, images, modes, selection. The
        // entries and the selection are read from the dialog and the rest from the document, so a
        // list that no longer matches its document also shows up as a difference.
        SNAPSHOT s = {{}, ListEntries(dialog), {}, {}, Selection()};
        for (const ICONITEM& item : Document().items) {
            s.titles.push_back(item.title);
            s.images.push_back(item.image);
            s.modes.push_back(item.mode);
        }
        return s;
    }
};

TEST_F(SizesCommand, OpensWithTheMinimalSetAndTheButtonsCheckAsTheySay)
{
    // At 300 x 300 the source is larger than the biggest standard side, 256, so no box is disabled
    // for its size.
    AddItem(L"logo", 32, MODE_ALPHA, 300, 300);
    Select(0);
    ASSERT_TRUE(Enabled(IDC_SIZES));
    EXPECT_EQ(ControlText(dialog, IDC_SIZES), L"尺寸(&S)...");
    const SNAPSHOT before = Snapshot();
    // The callback runs while the sizes dialog is open, and the result tells whether the dialog
    // appeared. Expectations inside the callback would be skipped silently if it did not, so the
    // result is checked too. A callback has to end by closing the dialog, here with Cancel.
    const bool shown = CommandWithDialog(IDC_SIZES, kCaption, [&](HWND sizes) {
        EXPECT_EQ(GetParent(sizes), dialog);  // owned by the main window
        for (int i = 0; i < kSideCount; ++i) {
            const std::wstring n = std::to_wstring(kStandardSides[i]);
            EXPECT_EQ(ControlText(sizes, IDC_SIZE_FIRST + i), n + L" × " + n);
        }
        EXPECT_EQ(ControlText(sizes, IDC_SIZES_MINIMAL), L"最小集(&M)");
        EXPECT_EQ(ControlText(sizes, IDC_SIZES_ALL), L"全部(&A)");
        EXPECT_EQ(ControlText(sizes, IDC_SIZES_DELETESOURCE), L"删除原图像(&D)");
        const std::string all = SidesWhere([](int) { return true; }), minimal = SidesWhere(IsMinimal);
        EXPECT_EQ(Sides([&](int id) { return BoxEnabled(sizes, id); }), all);
        EXPECT_EQ(Sides([&](int id) { return BoxChecked(sizes, id); }), minimal);
        EXPECT_TRUE(BoxChecked(sizes, IDC_SIZES_DELETESOURCE));
        EXPECT_TRUE(BoxEnabled(sizes, IDOK));
        // DM_GETDEFID returns the default button's id in the low word and DC_HASDEFID in the high
        // word, so this shows that Enter means OK.
        EXPECT_EQ(SendMessageW(sizes, DM_GETDEFID, 0, 0), MAKELRESULT(IDOK, DC_HASDEFID));
        // GetFocus reports the focus of the calling thread, so this check relies on the callback
        // running on the dialog's own thread.
        EXPECT_EQ(GetFocus(), GetDlgItem(sizes, IDC_SIZE_FIRST));

        // Tab runs through the sizes in order, the buttons that check them,
        // the delete box, OK and Cancel, and round again.
        std::vector<int> order, expected;
        HWND at = GetDlgItem(sizes, IDC_SIZE_FIRST);
        // Takes 20 steps: 14 size boxes, five other controls, and the first box once more to prove
        // that the order wraps. The id is stored before moving on, so the starting box is
        // included.
        for (int i = 0; i < kSideCount + 6; ++i, at = GetNextDlgTabItem(sizes, at, FALSE)) order.push_back(GetDlgCtrlID(at));
        for (int id = IDC_SIZE_FIRST; id <= IDC_SIZE_LAST; ++id) expected.push_back(id);
        for (int id : {IDC_SIZES_MINIMAL, IDC_SIZES_ALL, IDC_SIZES_DELETESOURCE, IDOK, IDCANCEL, IDC_SIZE_FIRST})
            expected.push_back(id);
        EXPECT_EQ(order, expected);

        Press(sizes, IDC_SIZES_ALL);
        EXPECT_EQ(Sides([&](int id) { return BoxChecked(sizes, id); }), all);
        // Follows a press of the button for all sizes, so it must clear the boxes outside the
        // minimal set as well as check those inside it.
        Press(sizes, IDC_SIZES_MINIMAL);
        EXPECT_EQ(Sides([&](int id) { return BoxChecked(sizes, id); }), minimal);

        // With nothing checked OK is disabled, and Enter (IDOK) does nothing.
        for (int i = 0; i < kSideCount; ++i)
            if (IsMinimal(kStandardSides[i])) Press(sizes, IDC_SIZE_FIRST + i);
        // Just the minimal boxes were checked, so one click on each of them toggles the last
        // checks off.
        EXPECT_EQ(Sides([&](int id) { return BoxChecked(sizes, id); }), "");
        EXPECT_FALSE(BoxEnabled(sizes, IDOK));
        // Sent straight to the dialog because a click on the disabled button would not produce the
        // command. The dialog itself has to ignore IDOK while nothing is checked.
        SendMessageW(sizes, WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(IsWindowVisible(sizes));
        // One checked box is enough to enable OK again, and this one is outside the minimal set.
        Press(sizes, IDC_SIZE_FIRST + 1);
        EXPECT_TRUE(BoxEnabled(sizes, IDOK));
        Press(sizes, IDCANCEL);
    });
    EXPECT_TRUE(shown);
    EXPECT_TRUE(Snapshot() == before);
    EXPECT_TRUE(messageBoxCalls.empty());
}

TEST_F(SizesCommand, SizesAboveTheSourcesLongerSideAreDisabled)
{
    const struct {
        // `largest` is the greatest side that may be offered, which follows the longer side of the
        // source. For 17 x 100 the limit is 100 and the nearest standard side below it is 96; 255
        // x 255 also stops at 96, since the next side is 256.
        int width, height, largest;
    } cases[] = {{48, 48, 48}, {60, 30, 60}, {17, 100, 96}, {16, 16, 16}, {255, 255, 96}, {256, 256, 256}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        // Gives each case a fresh dialog and document. The framework has already called SetUp
        // before the body and calls TearDown after it, so tearing down first keeps the calls
        // paired.
        TearDown();
        SetUp();
        AddItem(L"source", 24, MODE_OPAQUE, c.width, c.height);
        Select(0);
        auto allowed = [&](int side) { return side <= c.largest; };
        EXPECT_TRUE(CommandWithDialog(IDC_SIZES, kCaption, [&](HWND sizes) {
            EXPECT_EQ(Sides([&](int id) { return BoxEnabled(sizes, id); }), SidesWhere(allowed));
            // A minimal size above the limit starts unchecked as well as disabled: 60 x 30 opens
            // with 16, 24, 32 and 48 checked, but not 256.
            EXPECT_EQ(Sides([&](int id) { return BoxChecked(sizes, id); }),
                      SidesWhere([&](int side) { return allowed(side) && IsMinimal(side); }));
            // Checking all sizes has to pass over the disabled boxes, or OK could ask for a size
            // larger than the source.
            Press(sizes, IDC_SIZES_ALL);
            EXPECT_EQ(Sides([&](int id) { return BoxChecked(sizes, id); }), SidesWhere(allowed));
            Press(sizes, IDCANCEL);
        }));
    }
}

TEST_F(SizesCommand, CancelAndFailuresChangeNothing)
{
    const struct {
        const char* name;
        int bits, mode, width, height;
        bool select, shown;
        // Null in the rows that expect no dialog, where the callback that would call it must not
        // run.
        void (*act)(HWND sizes);
        const wchar_t* error;  // the error box's text, or null for none
    } cases[] = {
        {"Cancel", 32, MODE_ALPHA, 64, 64, true, true, [](HWND s) { Press(s, IDCANCEL); }, nullptr},
        {"the close box", 32, MODE_ALPHA, 64, 64, true, true,
         [](HWND s) { SendMessageW(s, WM_SYSCOMMAND, SC_CLOSE, 0); }, nullptr},
        {"all checked, then Cancel", 24, MODE_OPAQUE, 300, 40, true, true,
         [](HWND s) {
             Press(s, IDC_SIZES_ALL);
             Press(s, IDCANCEL);
         },
         nullptr},
        {"no selection", 32, MODE_ALPHA, 64, 64, false, false, nullptr, nullptr},
        {"alpha mode without an alpha channel", 24, MODE_ALPHA, 64, 64, true, false, nullptr, L"Alpha 通道无效。"},
        // Refusals of the item itself name it by its title.
        {"alpha mask mode without a mask", 24, MODE_ALPHAMASK, 64, 64, true, false, nullptr,
         L"\u201Csource\u201D\uFF1A未指定 alpha 蒙版图像。"},
        {"smaller than 16", 24, MODE_OPAQUE, 15, 12, true, false, nullptr,
         L"\u201Csource\u201D\uFF1A图像小于 16 × 16 像素，无法生成标准尺寸。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // Starts the record empty, so the count of one expected below belongs to this case alone.
        messageBoxCalls.clear();
        // The neighbours on both sides put the source at index 1, so an item inserted, removed or
        // moved around it changes the snapshot.
        AddItem(L"before", 24);
        AddItem(L"source", c.bits, c.mode, c.width, c.height);
        AddItem(L"after", 24);
        Select(c.select ? 1 : -1);
        // Not offered for an image smaller than every size; given anyway, it is refused.
        EXPECT_EQ(Enabled(IDC_SIZES), c.select && std::max(c.width, c.height) >= 16);
        // Taken after Select, because the selection is part of what must stay the same.
        const SNAPSHOT before = Snapshot();
        const bool shown = CommandWithDialog(IDC_SIZES, kCaption, [&](HWND sizes) { c.act(sizes); });
        EXPECT_EQ(shown, c.shown);
        EXPECT_TRUE(Snapshot() == before);
        // These rows must also be silent: cancelling, or giving the command with nothing selected,
        // shows no error box.
        if (!c.error) {
            EXPECT_TRUE(messageBoxCalls.empty());
            continue;
        }
        ASSERT_EQ(messageBoxCalls.size(), 1u);
        EXPECT_EQ(messageBoxCalls[0].text, c.error);
        EXPECT_EQ(messageBoxCalls[0].owner, dialog);
        // The type also carries button flags, so the icon bits are masked out before comparing.
        EXPECT_EQ(messageBoxCalls[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
        // For the absent mask, the focus recorded with the error box is on the button that browses
        // for one.
        if (c.mode == MODE_ALPHAMASK) { EXPECT_EQ(messageBoxCalls[0].focus, GetDlgItem(dialog, IDC_MASKBROWSE)); }
    }
}

// Fills a 24- or 32-bit section: the left half `left`, the right half `right`
// (blue, green, red, alpha as stored).
void FillHalves(HBITMAP image, uint32_t left, uint32_t right)
{
    const BITMAP info = BitmapInfo(image);
    const int bytes = info.bmBitsPixel / 8;
    for (int y = 0; y < info.bmHeight; ++y)
        for (int x = 0; x < info.bmWidth; ++x) {
            const uint32_t v = x < info.bmWidth / 2 ? left : right;
            unsigned char* p = PixelAt(image, x, y);
            // Writes the lowest byte first, giving blue, green, red and then alpha. For 0xFF0000
            // the bytes are 00 00 FF, and a 32-bit image gets a fourth byte of 00; a 24-bit image
            // drops the top byte.
            for (int k = 0; k < bytes; ++k) p[k] = static_cast<unsigned char>(v >> (8 * k));
        }
    GdiFlush();
}

// A COLORREF keeps red in its low byte, while the pixels here keep blue there, so the two are
// swapped: RGB(255, 0, 0) is 0x0000FF and becomes 0xFF0000.
uint32_t PixelOfColor(COLORREF c) { return GetBValue(c) | GetGValue(c) << 8 | GetRValue(c) << 16; }

// The sizes of an icon's entry, or of an animated cursor's frame, are named by
// the file (and frame) and their size, not by the entry's size and depth.
TEST_F(SizesCommand, AnEntrysSizesAreNamedByItsFile)
{
    const struct {
        const wchar_t* file;
        uint32_t frame;
        const wchar_t* base;
    } cases[] = {{L"app.ico", 0, L"app.ico"}, {L"busy (1).ani", 2, L"busy (1).ani 第 2 帧"}};
    for (const auto& c : cases) {
        const std::wstring base = c.base;
        SCOPED_TRACE(Utf8(base));
        TearDown();
        SetUp();
        ICONITEM& entry = AddItem((base + L" (64 × 64, 32 位)").c_str(), 32, MODE_ALPHA, 64, 64);
        ITEMNAME name;
        name.fileTitle = c.file;
        name.frame = c.frame;
        name.entry = true;
        name.entryWidth = name.entryHeight = 64;
        name.entryBitCount = 32;
        SetItemName(entry, name);
        // Confirms that the name parts give the full title with size and depth, so the shorter
        // titles expected below really differ from the source's own.
        ASSERT_EQ(entry.title, base + L" (64 × 64, 32 位)");
        entry.flags |= ITEM_HAS_ENTRY;
        Select(0);
        ASSERT_TRUE(CommandWithDialog(IDC_SIZES, kCaption, [&](HWND sizes) { Press(sizes, IDOK); }));
        std::vector<std::wstring> titles;
        // The dialog is accepted as it opens: the minimal sizes up to 64 are made, largest first,
        // and the source is deleted, so nothing else remains in the list.
        for (int side : {48, 32, 24, 16})
            titles.push_back(base + L" (" + std::to_wstring(side) + L" × " + std::to_wstring(side) + L")");
        EXPECT_EQ(ListEntries(dialog), titles);
    }
}

TEST_F(SizesCommand, NewItemsTakeTheSourcesPlaceLargestFirst)
{
    const uint32_t red = 0xFF0000, green = 0x00FF00;
    // Uses the same index as the source's colorIndex below, so in the chosen colour case the left
    // half is filled with exactly the colour that the mode makes transparent.
    const uint32_t keyColor = PixelOfColor(GetIndexColor(3, RGB(0, 0, 0)));
    // Each source's left half is transparent by its mode, its right half opaque red.
    const struct {
        const char* name;
        int bits, mode, width, height;
        uint32_t left, right;
        bool leftClear, all, deleteSource;
        // An opaque source stays opaque and 24-bit when it is square. One that isn't square needs
        // clear bands around the picture, so its sizes become 32-bit with alpha.
        int itemMode, itemBits;
        std::vector<int> sides;
    } cases[] = {
        {"corner colour", 24, MODE_EDGE, 64, 64, green, red, true, false, true, MODE_ALPHA, 32, {48, 32, 24, 16}},
        {"chosen colour", 32, MODE_COLOR, 64, 64, keyColor, red, true, true, false, MODE_ALPHA, 32,
         {64, 60, 48, 40, 36, 32, 30, 24, 20, 16}},
        {"alpha mask", 24, MODE_ALPHAMASK, 256, 256, red, red, true, false, false, MODE_ALPHA, 32, {256, 48, 32, 24, 16}},
        {"alpha channel", 32, MODE_ALPHA, 256, 256, 0x00000000, 0xFF000000 | red, true, true, true, MODE_ALPHA, 32,
         {256, 96, 80, 72, 64, 60, 48, 40, 36, 32, 30, 24, 20, 16}},
        {"opaque", 24, MODE_OPAQUE, 40, 40, green, red, false, false, true, MODE_OPAQUE, 24, {32, 24, 16}},
        {"opaque, not square", 24, MODE_OPAQUE, 64, 32, red, red, false, false, false, MODE_ALPHA, 32, {48, 32, 24, 16}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        AddItem(L"before", 24);
        ICONITEM& source = AddItem(L"图标 🎨", c.bits, c.mode, c.width, c.height);
        FillHalves(source.image, c.left, c.right);
        source.colorIndex = 3;
        if (c.mode == MODE_ALPHAMASK) {
            source.mask = MakeSection(c.width, c.height, 24);
            // Black in the mask means clear and white means opaque. Both halves of the image are
            // the same red in this case, so a clear left half can come from the mask alone.
            FillHalves(source.mask, 0x000000, 0xFFFFFF);
        }
        // Kept apart from the item, because the command may remove the item and the test still has
        // to ask what became of its bitmap.
        const HBITMAP sourceImage = source.image;
        AddItem(L"after", 24);
        Select(1);

        ASSERT_TRUE(CommandWithDialog(IDC_SIZES, kCaption, [&](HWND sizes) {
            if (c.all) Press(sizes, IDC_SIZES_ALL);
            // The box opens checked, so one click turns deletion off.
            if (!c.deleteSource) Press(sizes, IDC_SIZES_DELETESOURCE);
            Press(sizes, IDOK);
        }));
        EXPECT_TRUE(messageBoxCalls.empty());

        std::vector<std::wstring> titles = {L"before"};
        for (int side : c.sides)
            titles.push_back(L"图标 🎨 (" + std::to_wstring(side) + L" × " + std::to_wstring(side) + L")");
        if (!c.deleteSource) titles.push_back(L"图标 🎨");
        titles.push_back(L"after");
        EXPECT_EQ(ListEntries(dialog), titles);
        // Stops the test here if the count is wrong, since the checks below index into the items.
        ASSERT_EQ(Document().items.size(), titles.size());
        // "before" is item 0, so the new items run from 1 to the number of sides: three sizes
        // leave item 3 selected.
        EXPECT_EQ(Selection(), static_cast<int>(c.sides.size()));  // the last one made
        // GetObjectType gives 0 for a handle that is no longer a GDI object, so 0 shows that the
        // source's bitmap was deleted with it.
        EXPECT_EQ(GetObjectType(sourceImage), c.deleteSource ? 0u : static_cast<DWORD>(OBJ_BITMAP));
        if (!c.deleteSource) { EXPECT_EQ(Document().items[c.sides.size() + 1].image, sourceImage); }

        for (size_t i = 0; i < c.sides.size(); ++i) {
            const ICONITEM& item = Document().items[i + 1];
            const int side = c.sides[i];
            SCOPED_TRACE(side);
            EXPECT_EQ(item.title, titles[i + 1]);
            const BITMAP info = BitmapInfo(item.image);
            EXPECT_EQ(info.bmWidth, side);
            EXPECT_EQ(info.bmHeight, side);
            EXPECT_EQ(info.bmBitsPixel, c.itemBits);
            EXPECT_EQ(item.mode, c.itemMode);
            // A side of 256 is the one that gets PNG embedding; the other flags stay clear.
            EXPECT_EQ(item.flags, side == 256 ? static_cast<uint32_t>(ITEM_EMBED_PNG) : 0u);
            EXPECT_EQ(BitmapInfo(item.preview).bmWidth, Document().previewSide);
            // The mask's effect is now in the alpha channel, so the new items carry no mask of
            // their own.
            EXPECT_EQ(item.mask, nullptr);

            // The transparency the source's mode gave it: clear on the left,
            // opaque red on the right; a picture that isn't square is centred.
            const std::vector<uint32_t> pixels = ReadPixels32(item.image);
            // Index of the first pixel in the middle row: for side 16 it is 128, and the row ends
            // at 143. The middle row crosses the picture even when there are bands above and below
            // it.
            const int middle = side / 2 * side;
            const uint32_t left = pixels[middle], right = pixels[middle + side - 1];
            EXPECT_EQ(right & 0xFFFFFF, red);
            if (c.itemBits == 32) {
                EXPECT_EQ(right >> 24, 255u);
                EXPECT_EQ(left >> 24, c.leftClear ? 0u : 255u);
            }
            // A 64 x 32 source at side 48 fills 48 x 24, leaving 12 clear rows above it. The pixel
            // tested is halfway along the top row.
            if (c.width != c.height) { EXPECT_EQ(pixels[side / 2] >> 24, 0u); }  // above the picture
        }
        // The new items show and take the settings of a mode as any item does.
        Select(1);
        // The mode values serve as the ids of the controls that choose them, so the item's mode
        // can be passed straight to Checked.
        EXPECT_TRUE(Checked(c.itemMode));
        // Item 1 is the largest size, so the box is checked just in the cases that made a 256.
        EXPECT_EQ(Checked(IDC_EMBEDPNG), c.sides[0] == 256);
    }
}

}  // namespace
