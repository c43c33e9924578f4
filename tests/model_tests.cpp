// tests/model_tests.cpp - the byte block, the list record and paths as the system takes them.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstring>
#include <new>

#include "model/data_stream.h"

#include "model/icon_item.h"
#include "model/system_path.h"
#include "support/test_support.h"

namespace {

// Built from pointer and length, so a NUL inside the bytes is compared like any other byte and
// does not end the text.
std::string Bytes(const DataStream& s) { return std::string(reinterpret_cast<const char*>(s.data), s.size); }

TEST(DataStream, StartsEmptyWithOneNulByte)
{
    DataStream s;
    ASSERT_NE(s.data, nullptr);
    EXPECT_EQ(s.size, 0u);
    EXPECT_EQ(s.data[0], 0);
    // _msize reports the heap block itself: an empty stream owns exactly one byte, the terminator
    // that size does not count.
    EXPECT_EQ(_msize(s.data), 1u);
}

TEST(DataStream, AppendGrowsByExactlyWhatIsAppended)
{
    DataStream s;
    s.Append("abc", 3);
    s.Append("de", 2);
    // An empty append must change neither size nor terminator: 3 + 2 + 0 bytes and the NUL make
    // the block of 6 checked below.
    s.Append("", 0);
    EXPECT_EQ(Bytes(s), "abcde");
    EXPECT_EQ(s.data[5], 0);
    EXPECT_EQ(_msize(s.data), 6u);
}

TEST(DataStream, CopiesOwnTheirBytes)
{
    DataStream source;
    // 3 + 1 + 4 = 8 bytes; a copy made with string functions would stop at the NUL at index 3.
    source.Append("png\0data", 8);
    {
        DataStream copy(source);
        EXPECT_NE(copy.data, source.data);
        EXPECT_EQ(Bytes(copy), Bytes(source));
        EXPECT_EQ(copy.data[8], 0);
        // The copy is grown, overwritten and then destroyed before the source is looked at again,
        // so a shared block would show as changed or freed bytes.
        copy.Append("!", 1);
        copy.data[0] = 'X';
    }
    EXPECT_EQ(Bytes(source), std::string("png\0data", 8));

    DataStream assigned;
    // The target starts with a block of 35 bytes; assignment must bring it down to 8 + 1 = 9, not
    // just reuse the larger one.
    assigned.Append("a much longer text than the source", 34);
    assigned = source;
    EXPECT_EQ(Bytes(assigned), Bytes(source));
    EXPECT_EQ(assigned.data[assigned.size], 0);
    EXPECT_EQ(_msize(assigned.data), 9u);
    assigned.data[1] = 'Q';
    EXPECT_EQ(source.data[1], 'n');
}

TEST(DataStream, SelfAssignmentKeepsTheBytes)
{
    DataStream s;
    s.Append("keep", 4);
    DataStream& alias = s;
    // An assignment that freed the old block before copying would read its own freed bytes here.
    s = alias;
    EXPECT_EQ(Bytes(s), "keep");
    EXPECT_EQ(s.data[4], 0);
}

TEST(DataStream, FailedGrowthThrowsAndLeavesNoBlock)
{
    DataStream s;
    // With one byte held, the next append asks for 1 + 0xFFFFFFFF = 2^32 bytes, which is 0 in 32
    // bits. The literal is far shorter than the length claimed, so the refusal must come before
    // any byte is copied.
    s.Append("x", 1);
    // A size past 32 bits can never be counted: refused, not wrapped to a tiny block.
    EXPECT_THROW(s.Append("y", UINT32_MAX), std::bad_alloc);
    // The byte held before is gone too: after the exception data is null, and code that catches it
    // must not read through the pointer.
    EXPECT_EQ(s.data, nullptr);
    EXPECT_EQ(s.size, 0u);
    DataStream copy(s);  // a stream without a block still copies as empty
    EXPECT_EQ(copy.size, 0u);
    ASSERT_NE(copy.data, nullptr);
    EXPECT_EQ(copy.data[0], 0);
}

TEST(ListItem, CopyDuplicatesTextsAndBytesButSharesBitmaps)
{
    HBITMAP image = CreateBitmap(4, 4, 1, 32, nullptr);
    HBITMAP preview = CreateBitmap(2, 2, 1, 32, nullptr);
    ASSERT_TRUE(image && preview);
    {
        // Both records live in this inner block, so their destructors have run before the handles
        // are checked.
        ICONITEM item;
        EXPECT_EQ(item.image, nullptr);
        EXPECT_EQ(item.mask, nullptr);
        EXPECT_EQ(item.flags, 0u);
        EXPECT_EQ(item.pngData.size, 0u);
        item.title = L"icon.png";
        item.image = image;
        item.preview = preview;
        item.mode = 111;
        item.flags = ITEM_EMBED_PNG | ITEM_HAS_PNG_DATA;
        item.pngData.Append("\x89PNG", 4);
        ICONITEM copy = item;
        EXPECT_EQ(copy.title, L"icon.png");
        EXPECT_EQ(copy.image, image);
        EXPECT_EQ(copy.preview, preview);
        // Separate blocks with equal contents, whereas the bitmap handles above are the very same
        // values.
        EXPECT_NE(copy.pngData.data, item.pngData.data);
        EXPECT_EQ(Bytes(copy.pngData), Bytes(item.pngData));
    }
    // Destroying both records deleted no bitmap.
    EXPECT_EQ(GetObjectType(image), static_cast<DWORD>(OBJ_BITMAP));
    EXPECT_EQ(GetObjectType(preview), static_cast<DWORD>(OBJ_BITMAP));
    // The records never own the bitmaps, so whoever created them deletes them.
    DeleteObject(image);
    DeleteObject(preview);
}

TEST(SystemPath, LongPathsTakeThePrefixThatLiftsTheLimit)
{
    // The full form of a path counts, in characters (UTF-16 units), not bytes.
    const std::wstring folder = L"C:\\图标\\" + std::wstring(244, L'a');  // 250 characters
    // The emoji is a surrogate pair: 1 + 2 + 4 = 7 units. With "cd" the path has 250 + 7 + 2 =
    // 259, with "cde" 260, which leaves no room for the NUL within MAX_PATH.
    const std::wstring name = L"\\🎨" + std::wstring(4, L'b');           // 7
    struct Case {
        std::wstring path, expected;
    };
    const Case cases[] = {
        {L"C:\\icons\\a.png", L"C:\\icons\\a.png"},
        {L"a.png", L"a.png"},  // relative and short: as it is
        {folder + name + L"cd", folder + name + L"cd"},  // 259 characters: still short enough
        {folder + name + L"cde", L"\\\\?\\" + folder + name + L"cde"},
        {folder + L"\\x\\..\\.\\" + name.substr(1) + L"cde", L"\\\\?\\" + folder + name + L"cde"},
        {L"C:/icons/" + std::wstring(300, L'c'), L"\\\\?\\C:\\icons\\" + std::wstring(300, L'c')},
        {L"\\\\server\\share\\" + std::wstring(300, L'd'), L"\\\\?\\UNC\\server\\share\\" + std::wstring(300, L'd')},
        {L"\\\\?\\C:\\" + std::wstring(300, L'e'), L"\\\\?\\C:\\" + std::wstring(300, L'e')},
        {L"\\\\.\\pipe\\" + std::wstring(300, L'f'), L"\\\\.\\pipe\\" + std::wstring(300, L'f')},
    };
    for (const Case& c : cases) EXPECT_EQ(SystemPath(c.path.c_str()), c.expected) << Utf8(c.path);

    // A relative path is long when its full form is.
    wchar_t current[MAX_PATH];
    const DWORD length = GetCurrentDirectoryW(MAX_PATH, current);
    ASSERT_GT(length, 0u);
    std::wstring full = current;
    if (full.back() != L'\\') full += L'\\';
    // Fills the full form to exactly 260 units: after a folder of 20, slash included, come 240
    // letters. The relative text alone would pass as short.
    const std::wstring relative(MAX_PATH - full.size(), L'g');
    EXPECT_EQ(SystemPath(relative.c_str()), L"\\\\?\\" + full + relative);
}

}  // namespace
