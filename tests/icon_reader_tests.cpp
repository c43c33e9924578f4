// tests/icon_reader_tests.cpp - the icon reader: icons the program writes and
// the icons inside Wine's own programs read and written again byte for byte,
// every entry's picture against what the system's own icon loader draws, PNG
// entries against the PngSuite's samples, hostile icons, and file kinds.
#include <gtest/gtest.h>

#include <windows.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "document/read_added_file.h"

#include "icon/entry_item.h"

#include "document/icon_document.h"
#include "icon/icon_builder.h"
#include "icon/icon_reader.h"
#include "commandline/command_line_list.h"
#include "document/failure.h"
#include "resources/resource.h"
#include "icon/program_icons.h"
#include "imaging/file_kind.h"
#include "imaging/image_limits.h"
#include "imaging/png_writer.h"
#include "model/message_ids.h"
#include "support/bitmaps.h"
#include "support/hand_icons.h"
#include "support/icon_samples.h"
#include "support/test_support.h"

namespace {

// Puts the value together byte by byte, low byte first, so p needs no alignment: 34 12 reads as
// 0x1234. The result is unsigned and 32 bits wide, which lets U32 shift the upper half up by 16
// without touching a sign bit.
uint32_t U16(const unsigned char* p) { return p[0] | p[1] << 8; }
uint32_t U32(const unsigned char* p) { return U16(p) | U16(p + 2) << 16; }

// Nothing is checked here: offset + size must lie within the file, since iterators past its end
// are undefined. The callers take both from directories of icons the program has just written.
std::vector<unsigned char> Slice(const std::vector<unsigned char>& file, size_t offset, size_t size)
{
    return std::vector<unsigned char>(file.begin() + offset, file.begin() + offset + size);
}

// ---- the system's own drawing ----

// Whether a bitmap entry draws by its own alpha: 32 bits with any fourth byte
// not 0, read here from the entry's header as the system reads it.
bool DrawsByAlpha(const unsigned char* bytes, uint32_t size)
{
    // The size test comes first because the fields up to byte 35 are read below. A core header
    // doesn't state 40 as its size, so such an entry always counts as drawn by its mask.
    if (size < 40 || U32(bytes) != 40 || U16(bytes + 14) != 32) return false;
    // The header's height counts the colour rows and the mask rows together, so the picture has
    // half of it.
    const uint32_t width = U32(bytes + 4), height = U32(bytes + 8) / 2, used = U32(bytes + 32);
    // A colour table is skipped even though 32-bit pixels don't use one, and no more than 256
    // colours of it: a count of 300 puts the pixels at 40 + 4 * 256 = 1064. The sum is 64 bits
    // wide so that large header values can't wrap it.
    const uint64_t start = 40 + 4ull * (used < 256 ? used : 256);
    // The second condition ends the scan at the last whole pixel within size, so a header that
    // promises more pixels than the entry holds doesn't lead past its end.
    for (uint64_t i = 0; i < uint64_t(width) * height && start + 4 * i + 3 < size; ++i)
        if (bytes[start + 4 * i + 3]) return true;
    return false;
}

// What the system's icon loader draws for the entry over a plain background,
// bottom row first; empty when it can't load the entry.
std::vector<uint32_t> SystemDrawing(const unsigned char* bytes, uint32_t size, int width, int height,
                                    uint32_t background)
{
    // TRUE asks for an icon rather than a cursor, and 0x00030000 is the format version the call
    // expects. The callers pass the entry's own width and height, so nothing is scaled and pixels
    // can be compared one to one. The cast is there only because the parameter isn't const.
    HICON icon = CreateIconFromResourceEx(const_cast<unsigned char*>(bytes), size, TRUE, 0x00030000, width, height, 0);
    if (!icon) return {};
    HBITMAP canvas = MakeSection(width, height, 32);
    auto* pixels = reinterpret_cast<uint32_t*>(SectionBits(canvas));
    const size_t count = static_cast<size_t>(width) * height;
    // The background has to be in place before drawing, because DrawIconEx combines the icon with
    // what the canvas already holds.
    for (size_t i = 0; i < count; ++i) pixels[i] = background;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, canvas);
    DrawIconEx(dc, 0, 0, icon, width, height, 0, nullptr, DI_NORMAL);
    // The canvas must leave the DC before it is deleted further down, as GDI doesn't delete a
    // bitmap that is still selected.
    SelectObject(dc, old);
    DeleteDC(dc);
    // GDI may hold drawing calls back in a batch, so they are flushed before the section's memory
    // is read directly.
    GdiFlush();
    // The pixels are copied out while the canvas exists; the pointer leads into its memory and is
    // dead after DeleteObject.
    std::vector<uint32_t> drawn(pixels, pixels + count);
    DeleteObject(canvas);
    DestroyIcon(icon);
    return drawn;
}

// The entry's image, bottom row first, as blue, green, red, alpha.
std::vector<uint32_t> ImagePixels(HBITMAP image)
{
    // These checks are EXPECT and not ASSERT because a fatal assertion needs a function that
    // returns void. The image must be a DIB section, or bmBits gives no pixels to read.
    const BITMAP info = BitmapInfo(image);
    EXPECT_EQ(info.bmBitsPixel, 32);
    EXPECT_GT(info.bmHeight, 0);  // bottom-up
    const auto* p = reinterpret_cast<const uint32_t*>(info.bmBits);
    // At 32 bits a row has no padding, so width * height values in one run cover the whole
    // picture.
    return std::vector<uint32_t>(p, p + static_cast<size_t>(info.bmWidth) * info.bmHeight);
}

// The image equals what the system draws on black and on white, pixel for
// pixel: blended by its alpha when the entry has its own, else opaque where
// alpha is 255 and, where it is 0, the background XOR the colour (an AND
// bit over black shows the background; over another colour, its inversion).
void ExpectDrawnAsTheSystemDraws(const ICONENTRY& entry, const std::string& what)
{
    // Decides which of the two formulas below applies to the whole entry. PNG entries always count
    // as blended, even when each of their pixels is opaque.
    const bool byAlpha = entry.png || DrawsByAlpha(entry.bytes.data, entry.bytes.size);
    const std::vector<uint32_t> image = ImagePixels(entry.image);
    // One background isn't enough: a transparent pixel of colour 0 looks the same as an opaque
    // black one on black, and only white tells them apart (FFFFFF against 000000).
    for (uint32_t background : {0x000000u, 0xFFFFFFu}) {
        const std::vector<uint32_t> drawn =
            SystemDrawing(entry.bytes.data, entry.bytes.size, entry.width, entry.height, background);
        // An empty drawing fails here too, which keeps drawn[i] below within range. The assertion
        // leaves only this function; the calling test goes on with its next entry.
        ASSERT_EQ(drawn.size(), image.size()) << what << ": the system can't load the entry";
        int mismatches = 0;
        for (size_t i = 0; i < image.size(); ++i) {
            const uint32_t pixel = image[i], alpha = pixel >> 24;
            // The count rises only when the conditions before it hold, and it goes on rising after
            // the third report. So each background prints at most three pixels while the total
            // still shows how bad it is.
            if (!byAlpha && alpha != 0 && alpha != 255 && mismatches++ < 3)
                ADD_FAILURE() << what << ": alpha " << alpha << " in an entry drawn by its mask";
            uint32_t expected = 0;
            for (int shift : {0, 8, 16}) {
                const uint32_t c = pixel >> shift & 0xFF, bg = background >> shift & 0xFF;
                // The two products are rounded separately and then added, not summed first. Colour
                // 100 at alpha 128 on white: (12800 + 127) / 255 = 50 and (255 * 127 + 127) / 255
                // = 127, together 177. The sum never passes 255, so it can't spill into the next
                // channel.
                const uint32_t v = byAlpha ? (c * alpha + 127) / 255 + (bg * (255 - alpha) + 127) / 255
                                           : alpha ? c : c ^ bg;
                expected |= v << shift;
            }
            // The fourth byte of the canvas is masked off; only the three colours are compared.
            if ((drawn[i] & 0xFFFFFF) != expected && mismatches++ < 3)
                ADD_FAILURE() << what << " on " << std::hex << background << ": pixel " << std::dec
                              << i % entry.width << "," << i / entry.width << " (from the bottom) drawn "
                              << std::hex << drawn[i] << ", image " << pixel << ", expected " << expected;
        }
        EXPECT_EQ(mismatches, 0) << what << " on " << std::hex << background;
    }
}

// A PNG decoded by libpng's own simplified reader as blue, green, red, alpha,
// bottom row first like the entry's image.
std::vector<uint32_t> DecodeWithLibpng(const DataStream& png)
{
    // libpng's simplified reader wants the structure zeroed and its version set before the first
    // call.
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data, png.size)) return {};
    // Set after the header is read, since that step fills in the file's own format; the finishing
    // call then converts to this one. Bytes in the order blue, green, red, alpha make the same
    // 32-bit values as the entry's image.
    image.format = PNG_FORMAT_BGRA;
    std::vector<uint32_t> pixels(static_cast<size_t>(image.width) * image.height);
    // A negative row stride writes the bottom row first.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), -static_cast<png_int_32>(image.width * 4), nullptr))
        return {};
    return pixels;
}

// ---- reading into items and writing again ----

// The icon's entries as list items, as the add command makes them.
bool ReadAsItems(const std::vector<unsigned char>& file, SAMPLEITEMS& items)
{
    // The items outlive this local, so whatever MakeEntryItem puts into them must not go away with
    // it. When an entry fails midway, the items already added stay in the caller's list.
    ICONENTRIES icon;
    if (!ReadIconBytes(file.data(), file.size(), icon)) return false;
    for (ICONENTRY& entry : icon.entries) {
        ICONITEM item;
        if (!MakeEntryItem(entry, item)) return false;
        items.list.push_back(item);
    }
    return true;
}

// Reads the first eight bytes of a record, which an icon file's directory (16 bytes a record) and
// a program's icon group (14 bytes) have in common. That is why Directory and GroupResources can
// both use it and their records can be compared.
RECORD RecordAt(const unsigned char* r)
{
    return {r[0], r[1], r[2], r[3], static_cast<uint16_t>(U16(r + 4)), static_cast<uint16_t>(U16(r + 6))};
}

// One directory record of an icon file; offset counts from the start of the file, not from the end
// of the directory.
struct DIRENTRY {
    RECORD record;
    uint32_t size, offset;
};

std::vector<DIRENTRY> Directory(const std::vector<unsigned char>& file)
{
    std::vector<DIRENTRY> entries;
    // The header takes 6 bytes, with the count at byte 4, and each record 16, so record 2 starts
    // at 6 + 32 = 38. Only the header's presence is tested; the file must really hold as many
    // records as it counts. An empty file gives an empty list.
    for (uint32_t i = 0; file.size() >= 6 && i < U16(&file[4]); ++i) {
        const unsigned char* r = &file[6 + 16 * i];
        entries.push_back({RecordAt(r), U32(r + 8), U32(r + 12)});
    }
    return entries;
}

std::vector<unsigned char> EntryBytes(const std::vector<unsigned char>& file, const DIRENTRY& d)
{
    return Slice(file, d.offset, d.size);
}

// Records are compared as text so that a failed expectation prints each field by name instead of
// raw bytes.
std::string RecordText(const RECORD& r)
{
    return std::to_string(r.width) + "x" + std::to_string(r.height) + " colors " + std::to_string(r.colorCount) +
           " reserved " + std::to_string(r.reserved) + " planes " + std::to_string(r.planes) + " bits " +
           std::to_string(r.bitCount);
}

// Writes one item of each kind, reads the file back into items and writes those. Comparing the two
// whole files covers the directory, the order of the entries and their offsets as well as the
// entries' bytes.
TEST(IconRoundTrip, EveryKindTheProgramWritesIsWrittenAgainByteForByte)
{
    SAMPLEITEMS written;
    AddEveryKindOfItem(written);
    const std::vector<unsigned char> first = WriteItemsAsIcon(written.list);
    ASSERT_FALSE(first.empty());

    SAMPLEITEMS read;
    ASSERT_TRUE(ReadAsItems(first, read));
    // Fatal, because the loop below uses one index for both the items read and the directory
    // records.
    ASSERT_EQ(read.list.size(), written.list.size());
    EXPECT_EQ(WriteItemsAsIcon(read.list), first);

    // The items: mode 111, the box showing a PNG entry, the entry kept.
    const std::vector<DIRENTRY> d = Directory(first);
    for (size_t i = 0; i < read.list.size(); ++i) {
        const ICONITEM& item = read.list[i];
        // The signature's first four bytes tell a PNG entry from a bitmap entry, whose data starts
        // with its header size.
        const bool png = std::memcmp(&first[d[i].offset], "\x89PNG", 4) == 0;
        // This holds whatever mode the item was written with: the mode has already gone into the
        // entry's pixels and mask, so an item read back shows the entry as it is.
        EXPECT_EQ(item.mode, MODE_ALPHA) << i;
        EXPECT_EQ(item.flags, ITEM_HAS_ENTRY | (png ? ITEM_EMBED_PNG : 0u)) << i;
        EXPECT_EQ(std::vector<unsigned char>(item.entryData.data, item.entryData.data + item.entryData.size),
                  EntryBytes(first, d[i])) << i;
        EXPECT_NE(item.preview, nullptr);
        EXPECT_EQ(BitmapInfo(item.preview).bmWidth, 90);
        EXPECT_TRUE(item.title.empty());
    }

    // Each entry's picture: the system's drawing, or libpng's decode of a PNG entry.
    ICONENTRIES icon;
    // A second read, because the entries read inside ReadAsItems belonged to a local there and
    // only the items came out.
    ASSERT_TRUE(ReadIconBytes(first.data(), first.size(), icon));
    for (size_t i = 0; i < icon.entries.size(); ++i) {
        const ICONENTRY& entry = icon.entries[i];
        if (entry.png)
            EXPECT_EQ(ImagePixels(entry.image), DecodeWithLibpng(entry.bytes)) << "entry " << i;
        else
            ExpectDrawnAsTheSystemDraws(entry, "entry " + std::to_string(i));
    }
}

// Checks that a failed MakeEntryItem is all or nothing: the item stays empty and the entry keeps
// its bytes, so the caller still has exactly one owner to release.
TEST(IconRoundTrip, AnItemWithoutAPreviewTakesNothingFromTheEntry)
{
    const std::vector<unsigned char> file = MakeIconFile({MakeBitmapEntry({8, 8, 4})});
    ICONENTRIES icon;
    ASSERT_TRUE(ReadIconBytes(file.data(), file.size(), icon));
    ICONENTRY& entry = icon.entries[0];
    // The handle is set aside while the entry's field is emptied to force the failure, and put
    // back at the end so that the picture is released along with icon.
    HBITMAP image = entry.image;
    entry.image = nullptr;  // no bitmap to preview
    ICONITEM item;
    EXPECT_FALSE(MakeEntryItem(entry, item));
    EXPECT_EQ(item.image, nullptr);
    EXPECT_EQ(item.preview, nullptr);
    EXPECT_EQ(item.flags, 0u);
    // 22 is the 6-byte header plus one 16-byte record; everything behind it is the single entry,
    // still complete.
    EXPECT_EQ(entry.bytes.size, file.size() - 22);
    entry.image = image;
}

// An item read from an icon is written with its original entry as long as its settings are those
// it was read with. Each change below is applied alone, the list is written, and exactly the
// changed entry may differ.
TEST(IconRoundTrip, ChangedSettingsBuildTheEntryAnewAndTheOthersStayAsTheyWere)
{
    SAMPLEITEMS written;
    written.Add(MakePatternImage(16, 16, 4), MODE_EDGE);
    written.Add(MakePatternImage(32, 32, 32), MODE_ALPHA);
    written.Add(MakePatternImage(24, 24, 32), MODE_ALPHA, ITEM_EMBED_PNG);
    const std::vector<unsigned char> first = WriteItemsAsIcon(written.list);
    const std::vector<DIRENTRY> before = Directory(first);

    SAMPLEITEMS read;
    ASSERT_TRUE(ReadAsItems(first, read));
    // Each change, and whether the item's entry must still be the one read.
    struct CHANGE {
        const char* what;
        size_t item;
        std::function<void(ICONITEM&)> change;
        // Whether the bytes and the record must survive the change. A false also demands that the
        // entry really differs, so a change that was silently ignored fails the test.
        bool kept;
    };
    // What counts is the state when writing, not whether a field was touched: opaque and back
    // keeps the entry. A colour index or corner that differs from the one read causes a rebuild
    // even though the mode is alpha and doesn't show it.
    const CHANGE changes[] = {
        {"nothing", 0, [](ICONITEM&) {}, true},
        {"opaque", 0, [](ICONITEM& i) { i.mode = MODE_OPAQUE; }, false},
        {"opaque and back", 0, [](ICONITEM& i) { i.mode = MODE_OPAQUE, i.mode = MODE_ALPHA; }, true},
        {"a colour", 0, [](ICONITEM& i) { i.mode = MODE_COLOR, i.colorIndex = 3; }, false},
        {"a colour, then alpha again", 0, [](ICONITEM& i) { i.colorIndex = 3; }, false},
        {"a corner, then alpha again", 0, [](ICONITEM& i) { i.corner = 2; }, false},
        {"embed as PNG", 1, [](ICONITEM& i) { i.flags |= ITEM_EMBED_PNG; }, false},
        {"not as PNG", 2, [](ICONITEM& i) { i.flags &= ~ITEM_EMBED_PNG; }, false},
        {"a mask", 0, [](ICONITEM& i) { i.mode = MODE_ALPHAMASK, i.mask = MakePatternImage(16, 16, 8); }, false},
    };
    for (const CHANGE& c : changes) {
        SCOPED_TRACE(c.what);
        // A plain copy of the item with its handles, used to bring back the settings. The change
        // may therefore replace settings or add a mask, but must not release what the item already
        // holds.
        const ICONITEM saved = read.list[c.item];
        c.change(read.list[c.item]);
        const std::vector<unsigned char> again = WriteItemsAsIcon(read.list);
        const std::vector<DIRENTRY> after = Directory(again);
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < after.size(); ++i) {
            // Bytes and record are compared but not the offset, since entries behind a rebuilt one
            // move when its size changes.
            const bool same = EntryBytes(again, after[i]) == EntryBytes(first, before[i]) &&
                              std::memcmp(&after[i].record, &before[i].record, sizeof(RECORD)) == 0;
            // For a change to item 1 that isn't kept, entries 0 and 2 are expected to be the same
            // and entry 1 not; for a kept change, all three are the same.
            EXPECT_EQ(same, i != c.item || c.kept) << "entry " << i;
        }
        // The mask has to go before the saved copy is put back: that copy knows no mask, and
        // restoring it first would lose the only handle.
        if (read.list[c.item].mask) DropItemMask(read.list[c.item]);
        read.list[c.item] = saved;
    }

    // A new image added to the read list changes nothing in the others.
    read.Add(MakePatternImage(48, 48, 32), MODE_ALPHA);
    const std::vector<unsigned char> added = WriteItemsAsIcon(read.list);
    const std::vector<DIRENTRY> after = Directory(added);
    ASSERT_EQ(after.size(), before.size() + 1);
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(EntryBytes(added, after[i]), EntryBytes(first, before[i]));
}

// ---- Wine's own programs and libraries ----

struct PROGRAMENTRY {
    std::vector<unsigned char> bytes;
    RECORD record;
};

// A group's entries read straight from the module, as the check of the reader.
std::vector<PROGRAMENTRY> GroupResources(HMODULE module, const ICONGROUP& group)
{
    std::vector<PROGRAMENTRY> entries;
    // A group goes by name or by number; an empty name means the number counts. The name pointer
    // leads into group, which must outlive the lookup.
    LPCWSTR name = group.name.empty() ? MAKEINTRESOURCEW(group.id) : group.name.c_str();
    // Resource type 14 is the icon group, the directory without pictures; each picture is a
    // resource of its own, of type 3, looked up below by the number in its record.
    HRSRC found = FindResourceW(module, name, MAKEINTRESOURCEW(14));
    if (!found) return entries;
    const auto* dir = static_cast<const unsigned char*>(LockResource(LoadResource(module, found)));
    for (uint32_t i = 0; i < U16(dir + 4); ++i) {
        // A record here is 14 bytes, not 16: it ends in a two-byte resource number at byte 12,
        // where a file has a four-byte offset.
        const unsigned char* r = dir + 6 + 14 * i;
        HRSRC icon = FindResourceW(module, MAKEINTRESOURCEW(U16(r + 12)), MAKEINTRESOURCEW(3));
        // A record whose picture is absent is passed over, so the list can be shorter than the
        // group's count. The test expects the same number from the reader.
        if (!icon) continue;
        const auto* bytes = static_cast<const unsigned char*>(LockResource(LoadResource(module, icon)));
        entries.push_back({std::vector<unsigned char>(bytes, bytes + SizeofResource(module, icon)), RecordAt(r)});
    }
    return entries;
}

// For messages only: a character outside ASCII becomes a question mark, so two different names can
// read the same.
std::string Narrow(const std::wstring& wide)
{
    std::string s;
    for (wchar_t c : wide) s += c < 128 ? static_cast<char>(c) : '?';
    return s;
}

// Without a backslash in the path, rfind gives npos, and npos + 1 wraps to 0, so the whole path is
// used as the name.
std::string GroupText(const std::wstring& path, const ICONGROUP& group)
{
    return Narrow(path.substr(path.rfind(L'\\') + 1)) + " group " +
           (group.name.empty() ? std::to_string(group.id) : Narrow(group.name));
}

// Compares three views of each group: the reader's result, the resources fetched through the
// system's own calls, and the icon file written from the entries.
TEST(ProgramIcons, WineProgramsGiveEveryEntryByteForByteAndAsTheSystemDrawsIt)
{
    const std::vector<std::wstring> paths = WineProgramPaths();
    ASSERT_GE(paths.size(), 4u);
    size_t groupCount = 0, bitmapEntries = 0, pngEntries = 0;
    for (const std::wstring& path : paths) {
        std::vector<ICONGROUP> groups;
        ASSERT_TRUE(ListIconGroupsOfFile(path, groups)) << Narrow(path);
        // Resource order: named groups first, then numbers rising.
        for (size_t i = 1; i < groups.size(); ++i) {
            const ICONGROUP &a = groups[i - 1], &b = groups[i];
            // Passes when the earlier group has a name, or when both are numbers and rise
            // strictly. A name after a number fails, and so does a number that comes twice.
            EXPECT_TRUE(!a.name.empty() || (b.name.empty() && a.id < b.id)) << GroupText(path, b);
        }
        // Loaded as data, so none of the module's code runs; it only serves resource lookups and
        // is freed after its last group.
        HMODULE module =
            LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        std::set<int> drawnTypes;
        ASSERT_NE(module, nullptr);
        for (const ICONGROUP& group : groups) {
            const std::string what = GroupText(path, group);
            const std::vector<PROGRAMENTRY> resources = GroupResources(module, group);
            // Fatal, as group.sizes, the resources and the entries are all read with one index
            // below.
            ASSERT_EQ(group.sizes.size(), resources.size()) << what;
            ICONENTRIES icon;
            ASSERT_TRUE(ReadIconGroupOfFile(path, group, icon)) << what;
            EXPECT_EQ(icon.refused, 0u) << what;
            ASSERT_EQ(icon.entries.size(), resources.size()) << what;
            for (size_t i = 0; i < resources.size(); ++i) {
                const ICONENTRY& entry = icon.entries[i];
                // A record has one byte for the width, and 0 stands for 256.
                EXPECT_EQ(group.sizes[i].width, resources[i].record.width ? resources[i].record.width : 256);
                if (entry.png) {
                    ++pngEntries;
                    const std::string text = what + " PNG entry " + std::to_string(i);
                    EXPECT_EQ(ImagePixels(entry.image), DecodeWithLibpng(entry.bytes)) << text;
                    // One of each colour type per program beside the system's drawing (slow:
                    // Wine decodes the PNG again for each). A picture transparent throughout
                    // is drawn by Wine's loader as if it had no alpha.
                    const std::vector<uint32_t> image = ImagePixels(entry.image);
                    const bool someAlpha =
                        std::any_of(image.begin(), image.end(), [](uint32_t p) { return p >> 24 != 0; });
                    // Byte 25 of a PNG is its colour type: 8 bytes of signature, 8 of chunk length
                    // and name, 4 each for width and height, 1 for the bit depth. insert reports
                    // true only the first time a type comes up, and a wholly transparent picture
                    // doesn't use up its type, because the left side is tested first.
                    if (someAlpha && drawnTypes.insert(entry.bytes.data[25]).second)
                        ExpectDrawnAsTheSystemDraws(entry, text);
                } else {
                    ++bitmapEntries;
                    ExpectDrawnAsTheSystemDraws(entry, what + " entry " + std::to_string(i));
                }
            }

            // Written again, each entry keeps its bytes and its record.
            SAMPLEITEMS items;
            // Comes after the pictures have been compared, since turning an entry into an item
            // hands its picture and bytes over.
            for (ICONENTRY& entry : icon.entries) {
                ICONITEM item;
                ASSERT_TRUE(MakeEntryItem(entry, item));
                items.list.push_back(item);
            }
            const std::vector<unsigned char> file = WriteItemsAsIcon(items.list);
            const std::vector<DIRENTRY> d = Directory(file);
            ASSERT_EQ(d.size(), resources.size()) << what;
            for (size_t i = 0; i < d.size(); ++i) {
                EXPECT_EQ(EntryBytes(file, d[i]), resources[i].bytes) << what << " entry " << i;
                EXPECT_EQ(RecordText(d[i].record), RecordText(resources[i].record)) << what << " entry " << i;
            }
            ++groupCount;
        }
        FreeLibrary(module);
    }
    std::printf("read %zu groups of %zu programs: %zu bitmap and %zu PNG entries\n", groupCount, paths.size(),
                bitmapEntries, pngEntries);
    // Guards against a run that passes because it found hardly anything to check.
    EXPECT_GT(groupCount, 20u);
}

// ---- entries made by hand ----

TEST(IconEntries, EveryDepthAndOddWidthIsWhatTheSystemDraws)
{
    std::vector<HANDENTRY> cases;
    // Rows are padded to 32 bits, so widths 31, 32 and 33 sit around that limit: at 1 bit the
    // first two take 4 bytes a row and the third 8. Width 256 is the one a record can only write
    // as 0.
    for (int bits : {1, 4, 8, 16, 24, 32})
        for (int width : {1, 5, 31, 32, 33, 256}) {
            cases.push_back({width, width == 256 ? 256 : 3, bits});
            if (bits == 32) cases.push_back({width, 3, bits, true});  // with alpha
        }
    // Colour tables as biClrUsed says, core headers, an entry without its mask.
    cases.push_back({9, 4, 8, false, false, 16});   // a short table: indexes past it
    cases.push_back({9, 4, 4, false, false, 3});
    cases.push_back({9, 4, 1, false, false, 1});
    cases.push_back({9, 4, 24, false, false, 7});   // a table before true colours
    cases.push_back({9, 4, 32, true, false, 300});  // at most 256 entries
    // Core headers are tried only at the depths that format knows; 16 and 32 bits are left out.
    for (int bits : {1, 4, 8, 24}) cases.push_back({13, 5, bits, false, true});
    cases.push_back({13, 5, 8, false, false, 0, false});
    cases.push_back({13, 5, 32, true, false, 0, false});

    std::vector<std::vector<unsigned char>> entries;
    // The entries are kept apart from the file so that each one's size can be compared with what
    // the reader kept. There are 53 cases, all read from a single icon.
    for (const HANDENTRY& c : cases) entries.push_back(MakeBitmapEntry(c));
    const std::vector<unsigned char> file = MakeIconFile(entries);
    ICONENTRIES icon;
    ASSERT_TRUE(ReadIconBytes(file.data(), file.size(), icon));
    EXPECT_EQ(icon.refused, 0u);
    ASSERT_EQ(icon.entries.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        const HANDENTRY& c = cases[i];
        const ICONENTRY& entry = icon.entries[i];
        const std::string what = std::to_string(c.bits) + "-bit " + std::to_string(c.width) + "x" +
                                 std::to_string(c.height) + (c.alpha ? " alpha" : "") + (c.core ? " core" : "") +
                                 " clrUsed " + std::to_string(c.clrUsed) + (c.withMask ? "" : " no mask");
        EXPECT_EQ(entry.width, c.width) << what;
        EXPECT_EQ(entry.height, c.height) << what;
        EXPECT_EQ(entry.bitCount, c.bits) << what;
        EXPECT_FALSE(entry.png);
        EXPECT_EQ(entry.bytes.size, entries[i].size()) << what;
        ExpectDrawnAsTheSystemDraws(entry, what);
    }
}

// Two rules about records: the picture's size and depth come from the entry's own header, never
// from the directory, and an icon's record is carried along unchanged while a cursor's is adapted.
TEST(IconEntries, TheHeaderDecidesTheSizeAndCursorsGetIconRecords)
{
    // The directory says 48 x 48 at 4 bits; the entry is 20 x 7 at 24 bits.
    const std::vector<unsigned char> entry = MakeBitmapEntry({20, 7, 24});
    const std::vector<unsigned char> file = MakeIconFile({entry}, 1, {{48, 48, 16, 7, 0, 4}});
    ICONENTRIES icon;
    ASSERT_TRUE(ReadIconBytes(file.data(), file.size(), icon));
    ASSERT_EQ(icon.entries.size(), 1u);
    EXPECT_EQ(icon.entries[0].width, 20);
    EXPECT_EQ(icon.entries[0].height, 7);
    EXPECT_EQ(icon.entries[0].bitCount, 24);
    const BITMAP info = BitmapInfo(icon.entries[0].image);
    EXPECT_EQ(info.bmWidth, 20);
    EXPECT_EQ(info.bmHeight, 7);
    // The record is kept as it was, even where it is wrong.
    EXPECT_EQ(icon.entries[0].record.width, 48);
    EXPECT_EQ(icon.entries[0].record.colorCount, 16);
    EXPECT_EQ(icon.entries[0].record.reserved, 7);
    EXPECT_EQ(icon.entries[0].record.planes, 0);
    EXPECT_EQ(icon.entries[0].record.bitCount, 4);

    // A cursor's planes and bit count are its hot spot: the icon's record gets planes 1 and the entry's depth.
    const std::vector<unsigned char> png = [] {
        HBITMAP image = MakePatternImage(10, 12, 32);
        DataStream stream;
        EncodePng(stream, image);
        DeleteObject(image);
        return std::vector<unsigned char>(stream.data, stream.data + stream.size);
    }();
    const std::vector<unsigned char> cursor =
        MakeIconFile({MakeBitmapEntry({32, 32, 1}), png}, 2, {{32, 32, 2, 0, 5, 9}, {10, 12, 0, 0, 3, 4}});
    EXPECT_EQ(DetectFileKind(cursor.data(), cursor.size()), FILEKIND_CUR);
    // Reads into the same icon as before; exactly two entries afterwards show that the earlier one
    // was replaced and not added to.
    ASSERT_TRUE(ReadIconBytes(cursor.data(), cursor.size(), icon));
    ASSERT_EQ(icon.entries.size(), 2u);
    EXPECT_EQ(icon.entries[0].record.planes, 1);
    EXPECT_EQ(icon.entries[0].record.bitCount, 1);
    EXPECT_EQ(icon.entries[0].record.colorCount, 2);
    EXPECT_EQ(icon.entries[1].record.planes, 1);
    EXPECT_EQ(icon.entries[1].record.bitCount, 32);
    EXPECT_TRUE(icon.entries[1].png);
    // A PNG entry reports depth 0 for itself, while its record, which needs a number, says 32.
    EXPECT_EQ(icon.entries[1].bitCount, 0);
    EXPECT_EQ(icon.entries[1].width, 10);
    EXPECT_EQ(icon.entries[1].height, 12);
    ExpectDrawnAsTheSystemDraws(icon.entries[0], "cursor entry");
}

// ---- PNG entries ----

TEST(IconEntries, PngEntriesAreThePngsOwnSamples)
{
    // The suite's samples without gamma, 16 bits rounded to 8; no alpha is 255.
    int checked = 0;
    for (const std::wstring& widePath : ListFiles(TestDataPath(L"pngsuite/png"), L"*.png")) {
        const std::string path = Utf8(widePath);
        // The part between the last slash and the last dot, such as basn3p02; it also names the
        // JSON file with the expected pixels.
        const std::string name = path.substr(path.rfind('/') + 1, path.rfind('.') - path.rfind('/') - 1);
        const std::vector<unsigned char> png = ReadWholeFile(widePath);
        const std::vector<unsigned char> file = MakeIconFile({png});
        ICONENTRIES icon;
        const BOOL read = ReadIconBytes(file.data(), file.size(), icon);
        // In the suite, names that begin with x are the deliberately broken files, which must be
        // refused.
        if (name[0] == 'x') {
            // A damaged signature makes the entry a bitmap entry with a header of no known size.
            EXPECT_FALSE(read) << name;
            EXPECT_TRUE(icon.error == ICONERR_BAD_PNG || icon.error == ICONERR_BAD_HEADER) << name;
            continue;
        }
        ASSERT_TRUE(read) << name << " " << IconErrorName(icon.error);
        const ICONENTRY& entry = icon.entries[0];
        EXPECT_TRUE(entry.png);
        // PNG numbers are big-endian: the width is at byte 16, the height at byte 20.
        const int width = static_cast<int>(png[16] << 24 | png[17] << 16 | png[18] << 8 | png[19]);
        const int height = static_cast<int>(png[20] << 24 | png[21] << 16 | png[22] << 8 | png[23]);
        ASSERT_EQ(entry.width, width) << name;
        ASSERT_EQ(entry.height, height) << name;
        // The reference numbers go up to 65535 for files of 16 bits a channel and up to 255 for
        // all others, palettes and low depths included.
        const int top = png[24] == 16 ? 65535 : 255;
        const std::vector<int> reference = JsonNumbers(TestDataPath(FromUtf8("pngsuite/json/" + name + ".json")));
        ASSERT_EQ(reference.size(), static_cast<size_t>(width) * height * 4) << name;
        const std::vector<uint32_t> image = ImagePixels(entry.image);
        int mismatches = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const int* r = &reference[(static_cast<size_t>(y) * width + x) * 4];
                uint32_t expected = 0;
                for (int c = 0; c < 4; ++c) {
                    // Scales to 0..255 and rounds to the nearest: 32768 of 65535 gives (32768 *
                    // 255 + 32767) / 65535 = 128. With a top of 255 the value comes out unchanged.
                    const uint32_t v = static_cast<uint32_t>((r[c] * 255 + top / 2) / top);
                    // The reference lists red, green, blue, alpha: channels 0, 1 and 2 go to
                    // shifts 16, 8 and 0, alpha to 24.
                    expected |= v << (c == 3 ? 24 : 8 * (2 - c));
                }
                // The reference starts with the top row and the image with the bottom one, so in a
                // picture 32 high, row 0 is compared with row 31.
                const uint32_t got = image[static_cast<size_t>(height - 1 - y) * width + x];
                if (got != expected && mismatches++ < 3)
                    ADD_FAILURE() << name << " at " << x << "," << y << ": " << std::hex << got << " not " << expected;
            }
        EXPECT_EQ(mismatches, 0) << name;
        ++checked;
    }
    EXPECT_GT(checked, 150);
}

// ---- hostile icons ----

TEST(IconReader, HostileIconsAreRefusedOrReadWithoutHarm)
{
    // One guarded area of 2 MiB serves all cases, so no hostile file may be larger than that.
    GUARDEDBYTES guarded(2 << 20);
    for (const HOSTILEICON& c : HostileIcons()) {
        SCOPED_TRACE(c.what);
        const std::vector<unsigned char>& file = c.file;
        ICONENTRIES icon;
        const BOOL read = ReadIconBytes(guarded.Place(file), file.size(), icon);
        // One usable entry is enough for the read to succeed; it fails only when none is left.
        EXPECT_EQ(read != FALSE, c.entries > 0);
        if (!read) {
            // The last error carries the program's own message number, negated, which as a DWORD
            // is a very large value.
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(-IDS_ERR_BADIMAGE));
        }
        EXPECT_EQ(icon.entries.size(), c.entries);
        // Compared by name so that a failure prints readable words; the error is also set when the
        // read succeeds but refuses an entry.
        EXPECT_STREQ(IconErrorName(icon.error), IconErrorName(c.error));
        if (read) {
            EXPECT_EQ(icon.refused, (c.error == ICONERR_NONE ? 0u : 1u));
        }
        for (const ICONENTRY& entry : icon.entries)
            if (!entry.png && c.drawnAsSystem) ExpectDrawnAsTheSystemDraws(entry, c.what);
    }
}

TEST(IconReader, IconsCutAtEveryLengthAreReadWithinTheirBytes)
{
    // Each ends where an inaccessible page begins: one byte read past the cut faults.
    std::vector<std::vector<unsigned char>> entries;
    for (int bits : {1, 4, 8, 16, 24, 32}) entries.push_back(MakeBitmapEntry({5, 3, bits, bits == 32}));
    entries.push_back(MakeBitmapEntry({7, 2, 4, false, true}));
    entries.push_back(ReadWholeFile(TestDataPath(L"pngsuite/png/basn3p02.png")));
    const std::vector<unsigned char> whole = MakeIconFile(entries);
    GUARDEDBYTES guarded(whole.size());
    size_t readable = 0;
    // Runs from no bytes at all up to and including the whole file, so cuts inside the header, the
    // directory and each entry all come up.
    for (size_t length = 0; length <= whole.size(); ++length) {
        const std::vector<unsigned char> cut(whole.begin(), whole.begin() + length);
        ICONENTRIES icon;
        if (ReadIconBytes(guarded.Place(cut), cut.size(), icon)) {
            // Once anything is readable, each of the eight records must be accounted for, either
            // as an entry or as refused; none may vanish silently.
            EXPECT_EQ(icon.entries.size() + icon.refused, entries.size()) << length;
            readable += icon.entries.size();
        }
    }
    // Without this the loop would also pass with a reader that refuses every cut icon.
    EXPECT_GT(readable, 0u);
    ICONENTRIES icon;
    ASSERT_TRUE(ReadIconBytes(guarded.Place(whole), whole.size(), icon));
    EXPECT_EQ(icon.entries.size(), entries.size());
}

TEST(IconReader, PicturesLargerThanTheProgramHoldsAreRefusedEntryByEntry)
{
    // 300 records on one 512 x 512 entry: each takes 1 MiB of picture and its
    // bytes kept; the file may hold 256 MiB of both.
    const std::vector<unsigned char> entry = MakeBitmapEntry({512, 512, 1});
    Bytes b;
    b.u16(0).u16(1).u16(300);
    // All 300 records point to the same offset, 6 + 16 * 300 = 4806, just behind the directory.
    // The file stays small while what it asks for in memory grows with each record.
    for (int i = 0; i < 300; ++i)
        b.u8(0).u8(0).u8(2).u8(0).u16(1).u16(1).u32(static_cast<uint32_t>(entry.size())).u32(6 + 16 * 300);
    b.data.insert(b.data.end(), entry.begin(), entry.end());
    ICONENTRIES icon;
    ASSERT_TRUE(ReadIconBytes(b.data.data(), b.data.size(), icon));
    // A 1-bit entry of this size has 40 + 8 + 2 * 32768 = 65584 bytes, its picture 1048576. 256
    // MiB divided by their sum, 1114160, gives 240 entries, which leaves 60 refused.
    const size_t fit = static_cast<size_t>(kMaxBitmapBytes / (512 * 512 * 4 + entry.size()));
    EXPECT_EQ(icon.entries.size(), fit);
    EXPECT_EQ(icon.refused, 300 - fit);
    // The entries that fitted are kept and the read succeeds; the error only tells why the rest
    // are missing.
    EXPECT_EQ(icon.error, ICONERR_OVER_BUDGET);
}

// Covers the paths on which a handle could be lost: a full read, one with a refused entry, a
// failed one, one from a program, and entries handed on to items.
TEST(IconReader, ManyReadsLeaveNoGdiObjectBehind)
{
    const SOUNDICON sound;
    SAMPLEITEMS items;
    AddEveryKindOfItem(items);
    const std::vector<unsigned char> every = WriteItemsAsIcon(items.list);
    const std::vector<std::wstring> programs = WineProgramPaths();
    ASSERT_FALSE(programs.empty());
    const std::vector<unsigned char> program = ReadWholeFile(programs[0]);
    std::vector<ICONGROUP> groups;
    ASSERT_TRUE(ListIconGroups(program.data(), program.size(), groups));

    auto readAll = [&](int round) {
        // One object takes all four reads, so each must release what the one before it left there.
        ICONENTRIES icon;
        EXPECT_TRUE(ReadIconBytes(every.data(), every.size(), icon));
        std::vector<unsigned char> broken = sound.file;
        // Byte 8 of a record is the entry's size. The second entry shrinks to 40 bytes, no more
        // than a header, while the icon as a whole must still be readable.
        Put32(broken, SOUNDICON::kSecondRecord + 8, 40);
        EXPECT_TRUE(ReadIconBytes(broken.data(), broken.size(), icon));
        // 30 bytes end in the middle of the second record: 6 for the header, 16 for the first
        // record and 8 more.
        EXPECT_FALSE(ReadIconBytes(broken.data(), 30, icon));
        // The remainder lets the rounds walk through the program's groups and start over, whatever
        // their number.
        EXPECT_TRUE(ReadIconGroup(program.data(), program.size(), groups[round % groups.size()], icon));
        // Entries taken as items and given back.
        SAMPLEITEMS taken;
        for (ICONENTRY& entry : icon.entries) {
            ICONITEM item;
            ASSERT_TRUE(MakeEntryItem(entry, item));
            taken.list.push_back(item);
        }
    };
    readAll(0);  // what the system makes once on first use is there before counting
    const size_t before = GdiCapacity();
    for (int round = 0; round < 20; ++round) readAll(round);
    EXPECT_EQ(GdiCapacity(), before);
}

// ---- programs and file kinds ----

TEST(ProgramIcons, WhatIsNotAProgramWithIconsIsRefused)
{
    std::vector<ICONGROUP> groups;
    ICONENTRIES icon;
    // Nothing, "MZ" and nothing behind it, and an icon taken for a program.
    for (const std::vector<unsigned char>& bytes : {std::vector<unsigned char>{}, std::vector<unsigned char>{'M', 'Z', 0, 0, 0, 0},
                                                    MakeIconFile({MakeBitmapEntry({16, 16, 4})})}) {
        EXPECT_FALSE(ListIconGroups(bytes.data(), bytes.size(), groups));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(-IDS_ERR_BADIMAGE));
        EXPECT_TRUE(groups.empty());
        // A group without a name and with default values is enough here, since these bytes must be
        // refused whatever group is asked for.
        EXPECT_FALSE(ReadIconGroup(bytes.data(), bytes.size(), ICONGROUP{}, icon));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(-IDS_ERR_BADIMAGE));
    }

    // A library without icons, and a group it does not hold.
    wchar_t folder[MAX_PATH] = L"";
    GetSystemDirectoryW(folder, MAX_PATH);
    EXPECT_FALSE(ListIconGroupsOfFile(std::wstring(folder) + L"\\kernel32.dll", groups));
    // Taken at once, before another call can overwrite it. A library without icons has its own
    // reason, distinct from a file that can't be read as an image.
    const DWORD noIcons = GetLastError();
    EXPECT_EQ(noIcons, static_cast<DWORD>(-IDS_ERR_NOICONS));
    ADDEDFILE library;
    FAILURE failure;
    EXPECT_EQ(ReadAddedFile((std::wstring(folder) + L"\\kernel32.dll").c_str(), library, &failure), OUTCOME_FAILED);
    EXPECT_EQ(failure.reason, noIcons);
    EXPECT_EQ(FailureText(failure), L"\u201Ckernel32.dll\u201D中没有图标。");
    std::wstring listed, messages;  // --list says the same, exit code 2
    // The same file goes through the command line, where the message ends in a line break and the
    // listing's exit code is checked.
    EXPECT_EQ(ListIconFile((std::wstring(folder) + L"\\kernel32.dll").c_str(), listed, messages), 2);
    EXPECT_EQ(messages, L"\u201Ckernel32.dll\u201D中没有图标。\r\n");
    ICONGROUP nothing;
    // A number taken to be unused in the first program; the group is then reported as having no
    // entries rather than as a program without icons.
    nothing.id = 65000;
    EXPECT_FALSE(ReadIconGroupOfFile(WineProgramPaths()[0], nothing, icon));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(-IDS_ERR_BADIMAGE));
    EXPECT_EQ(icon.error, ICONERR_NO_ENTRIES);
}

// A program is read once, whole, and nothing holds its file afterwards; a
// missing one is not an image to the user.
TEST(ProgramIcons, AProgramCopiedAsideIsReadAndLeftFree)
{
    const std::wstring source = WineProgramPaths()[0];
    const std::wstring copy = TempFilePath(L"copy.dll");
    // FALSE lets the copy replace one left by an earlier run.
    ASSERT_TRUE(CopyFileW(source.c_str(), copy.c_str(), FALSE));
    std::vector<ICONGROUP> expected;
    ASSERT_TRUE(ListIconGroupsOfFile(source, expected));
    ADDEDFILE added;
    FAILURE failure;
    ASSERT_EQ(ReadAddedFile(copy.c_str(), added, &failure), OUTCOME_DONE);
    // Adding a program takes its first group, so the count is compared with the first one listed.
    EXPECT_EQ(added.icon.entries.size(), expected[0].sizes.size());
    // Nothing holds the file any more: it can be opened without sharing and deleted.
    HANDLE exclusive = CreateFileW(copy.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(exclusive, INVALID_HANDLE_VALUE);
    // Closed before deleting, because this handle shares nothing and would itself block the
    // deletion.
    CloseHandle(exclusive);
    EXPECT_TRUE(DeleteFileW(copy.c_str()));

    ADDEDFILE missing;
    // The path of the copy just deleted serves as the missing file, so the name is valid and only
    // the file is gone.
    EXPECT_EQ(ReadAddedFile(copy.c_str(), missing, &failure), OUTCOME_FAILED);
    EXPECT_EQ(failure.reason, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));  // the reason travels with the failure
    EXPECT_EQ(failure.message, static_cast<UINT>(IDS_ERR_FILEMISSING));
}

TEST(FileKinds, TheFirstBytesDecide)
{
    struct CASE {
        std::vector<unsigned char> bytes;
        FILEKIND kind;
    };
    // The kinds are tried at their shortest length and just below it: four bytes make an icon and
    // three don't, two make a program and one doesn't, and a PNG needs all eight bytes of its
    // signature. The icon's count plays no part.
    const CASE cases[] = {
        {{}, FILEKIND_UNKNOWN},
        {{0, 0, 1, 0, 1, 0}, FILEKIND_ICO},
        {{0, 0, 1, 0}, FILEKIND_ICO},
        {{0, 0, 2, 0, 1, 0}, FILEKIND_CUR},
        {{0, 0, 3, 0, 1, 0}, FILEKIND_UNKNOWN},
        {{0, 0, 1}, FILEKIND_UNKNOWN},
        {{'M', 'Z'}, FILEKIND_PE},
        {{'M'}, FILEKIND_UNKNOWN},
        {{'B', 'M', 0x36}, FILEKIND_BMP},
        {{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}, FILEKIND_PNG},
        {{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A}, FILEKIND_UNKNOWN},
        {{'G', 'I', 'F', '8', '9', 'a'}, FILEKIND_UNKNOWN},
    };
    for (const CASE& c : cases) EXPECT_EQ(DetectFileKind(c.bytes.data(), c.bytes.size()), c.kind) << c.bytes.size();
    // A null pointer must not be read even when the length claims there are bytes.
    EXPECT_EQ(DetectFileKind(nullptr, 10), FILEKIND_UNKNOWN);
    // The test program itself serves as a real executable that is sure to be present.
    wchar_t self[MAX_PATH] = L"";
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::vector<unsigned char> program = ReadWholeFile(self);
    EXPECT_EQ(DetectFileKind(program.data(), program.size()), FILEKIND_PE);
}

}  // namespace
