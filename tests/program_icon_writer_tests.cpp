// tests/program_icon_writer_tests.cpp - icons written into real programs:
// Wine's own (PE32+ and PE32), this build's Pictavor.exe and Pictavor.com,
// and programs made from them (another machine, an overlay, no resources).
// Each written program is read back by our reader resource by resource, by
// the system's loader (LoadImageW at each size, ExtractIconExW) drawing the
// icon's pixels, and started where it can run; the files are kept for
// check_program_writer.py, which reads them with pefile and wrestool.
#include <gtest/gtest.h>

#include <windows.h>
#include <imagehlp.h>
#include <shellapi.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "icon/pe_resource_writer.h"
#include "icon/pe_resources.h"
#include "icon/program_icon_writer.h"
#include "icon/program_icons.h"
#include "support/hand_icons.h"
#include "support/program_writes.h"
#include "support/test_support.h"

namespace {

// Runs WriteProgramIcon over whole programs held in memory and judges the bytes that come back.
// Many tests go through the fixture's Write, which calls the writer and CheckWrittenProgram, and
// then store the bytes with WriteKept. ExpectLoaderDrawsIcon opens a stored file by its path, so
// WriteKept has to run before it. The icon and the output folder are shared by the suite:
// SetUpTestSuite clears the folder, builds the icon and stores it as icon.ico, which the
// small-icon comparison reads later. Special cases are made by patching header fields in a copy of
// a real program, or by building a small program by hand.
constexpr DWORD kAsData = LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE;

// The folder of the host's own programs (sysnative from a 32-bit test, which
// is redirected from system32) and of the 32-bit ones.
std::wstring WindowsFolder(const wchar_t* name)
{
    wchar_t windows[MAX_PATH] = L"";
    GetWindowsDirectoryW(windows, MAX_PATH);
    return std::wstring(windows) + L"\\" + name;
}
std::wstring NativeFolder()
{
    const std::wstring sysnative = WindowsFolder(L"sysnative");
    // The sysnative alias is visible just to a 32-bit process on a 64-bit system, so whether it
    // exists decides. Elsewhere the query fails and system32 is already the right folder.
    return GetFileAttributesW(sysnative.c_str()) != INVALID_FILE_ATTRIBUTES ? sysnative : WindowsFolder(L"system32");
}

std::wstring OutputPath(const std::wstring& name)
{
    // Fails harmlessly when the folder is already there, so a path can be asked for at any time
    // without a separate set-up step.
    CreateDirectoryW(BinaryPath(L"program-writer").c_str(), nullptr);
    return BinaryPath(L"program-writer/" + name);
}

// Keeps ASCII and turns other characters into '?'. The loss doesn't matter in trace messages, but
// a group name in a .group file can't be recovered from it.
std::string Narrow(const std::wstring& wide)
{
    std::string s;
    for (wchar_t c : wide) s += c < 128 ? static_cast<char>(c) : '?';
    return s;
}

// A program to write into: its path, a name for the files kept, whether it can be started here.
struct PROGRAM {
    std::wstring path;
    // The stem of the kept files: "notepad-x86" gives notepad-x86.before, .after and .group. Two
    // writes with the same tag would share those files, so a tag must be unique across the tests.
    const wchar_t* tag;
};

std::vector<PROGRAM> Programs()
{
    // The list mixes machines, programs and DLLs. Where a program has no icon group, as the tag of
    // clock.exe says, FirstGroup falls back to number 1, and that is the group the tests then look
    // for.
    std::vector<PROGRAM> list = {
        {NativeFolder() + L"\\notepad.exe", L"notepad-native"},
        {WindowsFolder(L"regedit.exe"), L"regedit-native"},
        {NativeFolder() + L"\\iexplore.exe", L"iexplore-native"},
        {NativeFolder() + L"\\clock.exe", L"clock-without-icons"},
        {NativeFolder() + L"\\comctl32.dll", L"comctl32-native"},
        {NativeFolder() + L"\\shell32.dll", L"shell32-native"},
        {WindowsFolder(L"syswow64") + L"\\notepad.exe", L"notepad-x86"},
        {WindowsFolder(L"syswow64") + L"\\winemine.exe", L"winemine-x86"},
        {WindowsFolder(L"syswow64") + L"\\taskmgr.exe", L"taskmgr-x86"},
        {BinaryPath(L"Pictavor.exe"), L"Pictavor"},
        {BinaryPath(L"Pictavor.com"), L"Pictavor-console"},
    };
    return list;
}

// The pixels an icon draws at `size`, over black, as 0xRRGGBB.
std::vector<uint32_t> DrawIcon(HICON icon, int size)
{
    BITMAPINFO info = {};
    // The negative height makes the bitmap top-down, so its first row is the top one, the same
    // order ExpectedPixels uses. At 32 bits a row has no padding, so size * size values can be
    // read in one run.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), size, -size, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bitmap);
    std::vector<uint32_t> pixels;
    // A new DIB section starts out zeroed, which is the black background. If the bitmap or the
    // drawing fails, the result stays empty and can't equal a list of expected pixels.
    if (bits && DrawIconEx(dc, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL)) {
        // GDI may batch drawing calls; without the flush the bits could be read before the icon is
        // in them.
        GdiFlush();
        const uint32_t* p = static_cast<const uint32_t*>(bits);
        // The top byte is dropped because drawing leaves no dependable value there; ExpectedPixels
        // masks it in the same way.
        for (int i = 0; i < size * size; ++i) pixels.push_back(p[i] & 0xFFFFFF);
    }
    // A bitmap can't be deleted while it is selected into a device context, so the old one goes
    // back first.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return pixels;
}

std::vector<uint32_t> ExpectedPixels(int size)
{
    std::vector<uint32_t> pixels;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) pixels.push_back(WrittenIconPixel(size, x, y) & 0xFFFFFF);
    return pixels;
}

// Finds the group that a write without a group name is expected to hit. Tests call it on the
// original program, so that a write which put its icon elsewhere is noticed. Success of
// ListIconGroups has to mean at least one group, since the front one is read straight away.
RESOURCENAME FirstGroup(const std::vector<unsigned char>& program)
{
    std::vector<ICONGROUP> groups;
    RESOURCENAME name;
    // Stands when the program lists no groups: the writer is expected to create number 1 then.
    name.id = 1;
    if (ListIconGroups(program.data(), program.size(), groups)) {
        name.name = groups.front().name;
        name.id = groups.front().id;
    }
    return name;
}

// A name wins over a number. The pointer returned for a name points into the argument, so that
// RESOURCENAME must outlive its use.
LPCWSTR ResourceId(const RESOURCENAME& name)
{
    return name.name.empty() ? MAKEINTRESOURCEW(name.id) : name.name.c_str();
}

// The system's loader draws the icon's entries from the program at `path`.
void ExpectLoaderDrawsIcon(const std::wstring& path, const RESOURCENAME& group, bool first)
{
    // Mapped as data, the program's code doesn't run and its machine doesn't matter, so a 64-bit
    // test can read x86 programs too.
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, kAsData);
    ASSERT_TRUE(module);
    HRSRC found = FindResourceW(module, ResourceId(group), MAKEINTRESOURCEW(14));
    EXPECT_TRUE(found);
    if (found) {
        // Type 14 is a group icon: a 6-byte header and 14 bytes for each of the icon's four
        // images, 62 in all. The records of an .ico file take 16 bytes, so a directory copied over
        // unchanged would have the wrong size.
        EXPECT_EQ(SizeofResource(module, found), 6u + 14 * 4);
    }
    for (int size : {16, 24, 32, 48}) {
        HICON icon = static_cast<HICON>(LoadImageW(module, ResourceId(group), IMAGE_ICON, size, size, 0));
        ASSERT_TRUE(icon) << size;
        EXPECT_EQ(DrawIcon(icon, size), ExpectedPixels(size)) << "LoadImageW at " << size;
        DestroyIcon(icon);
    }
    FreeLibrary(module);
    // ExtractIconExW is asked for index 0, the first group. When another group was written it
    // would show the wrong icon, so the caller says which case this is.
    if (!first) return;
    // Wine draws the small one from the 32-pixel entry: the same as from the icon file itself.
    HICON large = nullptr, small = nullptr, fileLarge = nullptr, fileSmall = nullptr;
    // The 2 counts both handles, one large and one small, for the single icon asked for.
    ASSERT_EQ(ExtractIconExW(path.c_str(), 0, &large, &small, 1), 2u);
    ASSERT_EQ(ExtractIconExW(OutputPath(L"icon.ico").c_str(), 0, &fileLarge, &fileSmall, 1), 2u);
    const int largeSize = GetSystemMetrics(SM_CXICON), smallSize = GetSystemMetrics(SM_CXSMICON);
    EXPECT_EQ(DrawIcon(large, largeSize), ExpectedPixels(largeSize)) << "ExtractIconExW, large";
    EXPECT_EQ(DrawIcon(small, smallSize), DrawIcon(fileSmall, smallSize)) << "ExtractIconExW, small";
    // Two failed drawings would both be empty and compare equal above; the pixel count rules that
    // out.
    EXPECT_EQ(DrawIcon(small, smallSize).size(), size_t(smallSize * smallSize));
    for (HICON icon : {large, small, fileLarge, fileSmall}) DestroyIcon(icon);
}

// The checksum field, compared with the system's CheckSumMappedFile.
void ExpectCheckSum(const std::vector<unsigned char>& original, std::vector<unsigned char>& written)
{
    PIMAGE_NT_HEADERS before = ImageNtHeader(const_cast<unsigned char*>(original.data()));
    PIMAGE_NT_HEADERS after = ImageNtHeader(written.data());
    ASSERT_TRUE(before && after);
    // CheckSum sits at the same place in both forms of the optional header.
    const DWORD had = before->OptionalHeader.CheckSum, has = after->OptionalHeader.CheckSum;
    DWORD headerSum = 0, computed = 0;
    // Wine's sum reads the byte after a file of odd length: a zero there, as Windows counts it.
    const DWORD length = static_cast<DWORD>(written.size());
    written.push_back(0);
    // The length passed leaves out the added byte. For 1001 bytes the buffer holds 1002, and the
    // sum can read its last 16-bit word without leaving it.
    ASSERT_TRUE(CheckSumMappedFile(written.data(), length, &headerSum, &computed));
    written.pop_back();
    if (had) EXPECT_EQ(has, computed);
    else EXPECT_EQ(has, 0u);
}

// Stores a pair of programs for the loader checks here and for the outside checker. ASSERT leaves
// just this helper, so a failed write is reported while the calling test goes on.
void WriteKept(const std::wstring& tag, const std::vector<unsigned char>& before, const std::vector<unsigned char>& after,
               const RESOURCENAME& group, size_t overlay)
{
    ASSERT_TRUE(WriteWholeFile(OutputPath(tag + L".before"), before.data(), before.size()));
    ASSERT_TRUE(WriteWholeFile(OutputPath(tag + L".after"), after.data(), after.size()));
    // One line with the group and the overlay's length, such as "4242 0" for a numbered group
    // without an overlay. A group with a name is written by that name.
    const std::string text = (group.name.empty() ? std::to_string(group.id) : Narrow(group.name)) + " " + std::to_string(overlay) + "\n";
    ASSERT_TRUE(WriteWholeFile(OutputPath(tag + L".group"), text.data(), text.size()));
}

// Holds the one icon that the tests write, and the checked way of writing it.
class ProgramIconWriter : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The files of an earlier run go: the checker reads every pair it finds.
        for (const std::wstring& name : ListFiles(BinaryPath(L"program-writer"), L"*"))
            DeleteFileW(OutputPath(name).c_str());
        icon = MakeWrittenIcon();
        // Has to follow the clean-up above, which would otherwise delete it from the same folder.
        WriteWholeFile(OutputPath(L"icon.ico"), icon.data(), icon.size());
    }
    // Static, so it is built once for the suite and outlives the single test objects.
    static std::vector<unsigned char> icon;

    // Writes the icon into `original` as `group` and checks it with our reader.
    std::vector<unsigned char> Write(const std::vector<unsigned char>& original, const RESOURCENAME& group, size_t overlay = 0)
    {
        std::vector<unsigned char> written;
        // Starts as a failure, so finding PROGRAMWRITE_NONE afterwards proves that the writer set
        // it.
        PROGRAMWRITEERROR reason = PROGRAMWRITE_DAMAGED;
        EXPECT_TRUE(WriteProgramIcon({original.data(), original.size()}, group, {icon.data(), icon.size()}, written, &reason))
            << "reason " << reason << ", error " << GetLastError();
        EXPECT_EQ(reason, PROGRAMWRITE_NONE);
        if (written.empty()) return written;
        // The checker answers with a text, and an empty one means it found nothing wrong. The
        // overlay is the number of bytes after the image that must come through the write.
        EXPECT_EQ(CheckWrittenProgram(original, written, icon, group, overlay), "");
        return written;
    }
};
std::vector<unsigned char> ProgramIconWriter::icon;

// A name that is empty and has no number set by the test leaves the choice to the writer: the
// program's first group, or a new number 1 if it has none.
RESOURCENAME FirstOfProgram() { return RESOURCENAME(); }

TEST_F(ProgramIconWriter, ReplacesTheFirstGroupOfRealPrograms)
{
    for (const PROGRAM& program : Programs()) {
        SCOPED_TRACE(Narrow(program.path));
        const std::vector<unsigned char> original = ReadWholeFile(program.path);
        ASSERT_FALSE(original.empty());
        const std::vector<unsigned char> written = Write(original, FirstOfProgram());
        ASSERT_FALSE(written.empty());
        // ExpectCheckSum lengthens its argument for a moment, so it gets a copy and the bytes
        // stored below stay const.
        std::vector<unsigned char> copy = written;
        ExpectCheckSum(original, copy);
        const RESOURCENAME group = FirstGroup(original);
        const std::wstring path = OutputPath(std::wstring(program.tag) + L".after");
        WriteKept(program.tag, original, written, group, 0);
        ExpectLoaderDrawsIcon(path, group, true);
        // The first group, the one Explorer shows, is still the one written.
        std::vector<ICONGROUP> groups;
        ASSERT_TRUE(ListIconGroups(written.data(), written.size(), groups));
        // An icon added as a new group in front of the old one would pass the reading by name;
        // comparing the front group before and after catches it.
        EXPECT_EQ(groups.front().name, group.name);
        EXPECT_EQ(groups.front().id, group.id);
    }
}

TEST_F(ProgramIconWriter, ReplacesAnotherGroupAndAddsANewOne)
{
    const std::vector<unsigned char> original = ReadWholeFile(NativeFolder() + L"\\comctl32.dll");
    std::vector<ICONGROUP> groups;
    ASSERT_TRUE(ListIconGroups(original.data(), original.size(), groups));
    // The test needs a second group to replace; with a single one, groups[1] would be out of
    // range.
    ASSERT_GE(groups.size(), 2u);
    RESOURCENAME second;
    second.name = groups[1].name;
    second.id = groups[1].id;
    std::vector<unsigned char> written = Write(original, second);
    WriteKept(L"comctl32-second", original, written, second, 0);
    // False, because the icon at index 0 still belongs to the first group, which this write leaves
    // alone.
    ExpectLoaderDrawsIcon(OutputPath(L"comctl32-second.after"), second, false);

    // A number the program lacks: a new, language-neutral group.
    const std::vector<unsigned char> notepad = ReadWholeFile(NativeFolder() + L"\\notepad.exe");
    RESOURCENAME added;
    added.id = 4242;
    written = Write(notepad, added);
    WriteKept(L"notepad-new-group", notepad, written, added, 0);
    ExpectLoaderDrawsIcon(OutputPath(L"notepad-new-group.after"), added, false);
    PERESOURCES resources;
    PERESOURCETREE tree;
    ASSERT_TRUE(OpenPeResources({written.data(), written.size()}, resources) && ReadPeResourceTree(resources, tree));
    for (const PERESOURCETYPE& type : tree.types)
        for (const PERESOURCENAMED& named : type.names)
            if (type.type.id == 14 && named.name.id == 4242) {
                EXPECT_EQ(named.languages.front().language, 0);
            }

    // Written twice: the second write removes the first one's icons.
    const std::vector<unsigned char> again = Write(written, added);
    EXPECT_EQ(CheckWrittenProgram(written, again, icon, added, 0), "");
}

// A machine this host can't run and bytes after the image: both kept.
TEST_F(ProgramIconWriter, KeepsTheOverlayAndAnyMachine)
{
    struct CASE {
        const wchar_t* tag;
        std::wstring path;
        uint16_t machine;  // 0: as it is
        // The number of patterned bytes appended. 4099 and 14 aren't multiples of four, so a
        // writer that rounded the overlay's length would be caught.
        size_t overlay;
    } cases[] = {
        {L"notepad-overlay", NativeFolder() + L"\\notepad.exe", 0, 4099},
        {L"notepad-x86-overlay", WindowsFolder(L"syswow64") + L"\\notepad.exe", 0, 14},
        {L"notepad-arm64-overlay", NativeFolder() + L"\\notepad.exe", IMAGE_FILE_MACHINE_ARM64, 512},
        {L"Pictavor-overlay", BinaryPath(L"Pictavor.exe"), 0, 100000},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(Narrow(c.tag));
        std::vector<unsigned char> original = ReadWholeFile(c.path);
        ASSERT_GT(original.size(), 0x200u);
        if (c.machine) {
            // The field at 0x3C holds the offset of the PE signature; the machine follows its four
            // bytes, low byte first. ARM64 is 0xAA64, so 0x64 goes to pe + 4 and 0xAA to pe + 5.
            const uint32_t pe = GetU32(original.data() + 0x3C);
            original[pe + 4] = static_cast<unsigned char>(c.machine);
            original[pe + 5] = static_cast<unsigned char>(c.machine >> 8);
        }
        // The values run 1, 8, 15 and so on, and repeat after 256 bytes, so an overlay moved by a
        // few bytes no longer matches.
        for (size_t i = 0; i < c.overlay; ++i) original.push_back(static_cast<unsigned char>(i * 7 + 1));
        // The length given is the whole overlay, so the program files used here must end where
        // their images end.
        const std::vector<unsigned char> written = Write(original, FirstOfProgram(), c.overlay);
        WriteKept(c.tag, original, written, FirstGroup(original), c.overlay);
    }
}

// An empty resource, here the last one of the tree, stays an empty resource
// a reader can reach: its bytes begin inside the section.
TEST_F(ProgramIconWriter, KeepsAnEmptyResource)
{
    std::vector<unsigned char> original = ReadWholeFile(NativeFolder() + L"\\notepad.exe");
    PERESOURCES resources;
    PERESOURCETREE tree;
    ASSERT_TRUE(OpenPeResources({original.data(), original.size()}, resources) && ReadPeResourceTree(resources, tree));
    const PERESOURCELANGUAGE& last = tree.types.back().names.back().languages.back();
    // The reader's pointers lead into the original's own buffer, so subtracting its start gives a
    // file offset. That holds as long as the vector isn't resized.
    const size_t offset = last.data.bytes - original.data();
    uint32_t rva = 0;
    // Turns the file offset into an address. With a section at address 0x5000 and file offset
    // 0x3000, a resource at 0x3120 gets 0x5000 + 0x3120 - 0x3000 = 0x5120.
    for (const PESECTION& s : resources.sections)
        if (offset >= s.fileOffset && offset - s.fileOffset < s.size) rva = static_cast<uint32_t>(s.rva + offset - s.fileOffset);
    // Its data entry: the address and size of its bytes, side by side.
    size_t entry = 0;
    // Searches in steps of four for the address followed by the size, since the reader gives no
    // place for the entry itself. Zero can mean "not found" because the file begins with its DOS
    // header.
    for (size_t at = 0; at + 8 <= original.size() && !entry; at += 4)
        if (GetU32(original.data() + at) == rva && GetU32(original.data() + at + 4) == last.data.size) entry = at;
    ASSERT_NE(entry, 0u);
    // Clears the size and leaves the address, so the entry still points into the section but has
    // no bytes.
    original[entry + 4] = original[entry + 5] = original[entry + 6] = original[entry + 7] = 0;
    const std::vector<unsigned char> written = Write(original, FirstOfProgram());
    WriteKept(L"notepad-empty-resource", original, written, FirstGroup(original), 0);
}

// A minimal ARM64 program of one code section and no resources gets a resource section and group 1.
std::vector<unsigned char> MakeProgramWithoutResources()
{
    // 0x200 bytes of headers and 0x200 of code. Starting from zeros leaves the data directories
    // empty, which is what makes this a program without resources.
    std::vector<unsigned char> b(0x400, 0);
    auto put16 = [&](size_t at, uint32_t v) { b[at] = v & 0xFF, b[at + 1] = v >> 8 & 0xFF; };
    auto put32 = [&](size_t at, uint32_t v) { put16(at, v & 0xFFFF), put16(at + 2, v >> 16); };
    put16(0, IMAGE_DOS_SIGNATURE);
    // The PE signature comes right after the 64-byte DOS header. The file header then starts at
    // 0x44 and takes 20 bytes, which puts the optional header at 0x58.
    put32(0x3C, 0x40);
    put32(0x40, IMAGE_NT_SIGNATURE);
    put16(0x44, IMAGE_FILE_MACHINE_ARM64);
    put16(0x46, 1);
    put16(0x54, sizeof(IMAGE_OPTIONAL_HEADER64));
    put16(0x56, IMAGE_FILE_EXECUTABLE_IMAGE | IMAGE_FILE_LARGE_ADDRESS_AWARE);
    const size_t o = 0x58;
    put16(o, IMAGE_NT_OPTIONAL_HDR64_MAGIC);
    put32(o + offsetof(IMAGE_OPTIONAL_HEADER64, AddressOfEntryPoint), 0x1000);
    // The field has eight bytes; the upper four stay zero from the initial fill.
    put32(o + offsetof(IMAGE_OPTIONAL_HEADER64, ImageBase), 0x40000000);
    put32(o + offsetof(IMAGE_OPTIONAL_HEADER64, SectionAlignment), 0x1000);
    put32(o + offsetof(IMAGE_OPTIONAL_HEADER64, FileAlignment), 0x200);
    put16(o + offsetof(IMAGE_OPTIONAL_HEADER64, MajorSubsystemVersion), 6);
    // One page of 0x1000 for the headers and one for the code section, which starts at 0x1000.
    put32(o + offsetof(IMAGE_OPTIONAL_HEADER64, SizeOfImage), 0x2000);
    put32(o + offsetof(IMAGE_OPTIONAL_HEADER64, SizeOfHeaders), 0x200);
    // Any value but zero will do: it makes ExpectCheckSum demand a correct sum in the written
    // program.
    put32(o + offsetof(IMAGE_OPTIONAL_HEADER64, CheckSum), 1);
    put16(o + offsetof(IMAGE_OPTIONAL_HEADER64, Subsystem), IMAGE_SUBSYSTEM_WINDOWS_CUI);
    put32(o + offsetof(IMAGE_OPTIONAL_HEADER64, NumberOfRvaAndSizes), 16);
    // The section table starts at 0x58 + 240 = 0x148 and its one header ends at 0x170. A second
    // header of 40 bytes ends at 0x198, so the resource section's fits within the 0x200 bytes of
    // headers.
    const size_t s = o + sizeof(IMAGE_OPTIONAL_HEADER64);
    std::memcpy(&b[s], ".text", 5);
    // The header's fields in order: size in memory, address, size in the file, place in the file
    // and, at 36, the flags.
    put32(s + 8, 4);
    put32(s + 12, 0x1000);
    put32(s + 16, 0x200);
    put32(s + 20, 0x200);
    put32(s + 36, IMAGE_SCN_CNT_CODE | IMAGE_SCN_MEM_EXECUTE | IMAGE_SCN_MEM_READ);
    put32(0x200, 0xD65F03C0);  // ret
    return b;
}

TEST_F(ProgramIconWriter, GivesAProgramWithoutResourcesItsFirstGroup)
{
    std::vector<unsigned char> original = MakeProgramWithoutResources();
    // Going through a std::string leaves out the literal's closing zero, so the overlay is the 22
    // bytes passed to the check below.
    for (unsigned char c : std::string("an installer's payload")) original.push_back(c);
    const std::vector<unsigned char> written = Write(original, FirstOfProgram(), 22);
    ASSERT_FALSE(written.empty());
    std::vector<ICONGROUP> groups;
    ASSERT_TRUE(ListIconGroups(written.data(), written.size(), groups));
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].id, 1);
    EXPECT_EQ(groups[0].sizes.size(), 4u);
    std::vector<unsigned char> copy = written;
    ExpectCheckSum(original, copy);
    RESOURCENAME one;
    one.id = 1;
    WriteKept(L"arm64-without-resources", original, written, one, 22);

    // Its resource section is now the last one: a larger icon grows it and
    // the smaller one shrinks it again, the overlay following each time.
    const std::vector<unsigned char> large =
        MakeIconFile({MakeBitmapEntry({256, 256, 32, true})}, 1, {RECORD{0, 0, 0, 0, 1, 32}});
    std::vector<unsigned char> grown;
    PROGRAMWRITEERROR reason = PROGRAMWRITE_DAMAGED;
    ASSERT_TRUE(WriteProgramIcon({written.data(), written.size()}, one, {large.data(), large.size()}, grown, &reason));
    EXPECT_EQ(CheckWrittenProgram(written, grown, large, one, 22), "");
    // The hand-made program's 0x400 bytes of headers and code must be there besides the larger
    // icon.
    EXPECT_GT(grown.size(), large.size() + 0x400);
    std::vector<unsigned char> shrunk = Write(grown, one, 22);
    // The same icon in the same group must give the same length as the first write; space left
    // over from the large icon would show here.
    EXPECT_EQ(shrunk.size(), written.size());
    for (const std::vector<unsigned char>* program : {&grown, &shrunk}) {
        PEIMAGE image;
        ASSERT_TRUE(ReadPeImage({program->data(), program->size()}, image, &reason));
        // Code and resources: the resource section is rewritten in place, where a new section for
        // each write would make three.
        EXPECT_EQ(image.sections.size(), 2u);
        EXPECT_EQ(image.imageEnd + 22, program->size());
    }
    copy = grown;
    // The original serves here just for its checksum of 1, which says that a sum is wanted.
    ExpectCheckSum(original, copy);
}

// A resource section that holds more than the tree (the entry point, another
// directory's data, a relocated page) is left as it was, and the tree goes
// into a new last section; a debug entry whose data lies in the overlay
// follows the overlay.
TEST_F(ProgramIconWriter, LeavesASharedResourceSectionAsItWas)
{
    const std::vector<unsigned char> notepad = ReadWholeFile(NativeFolder() + L"\\notepad.exe");
    PEIMAGE image;
    PROGRAMWRITEERROR reason;
    ASSERT_TRUE(ReadPeImage({notepad.data(), notepad.size()}, image, &reason));
    size_t resource = 0, relocations = 0;
    for (size_t i = 0; i < image.sections.size(); ++i) {
        // The resource section is the one that starts exactly at the tree's address. The index
        // points into the section list and is used again for the section's header in the table.
        if (image.sections[i].virtualAddress == image.resourceRva) resource = i;
        if (std::memcmp(image.sections[i].name, ".reloc", 6) == 0) relocations = i;
    }
    const PESECTIONHEADER rsrc = image.sections[resource], reloc = image.sections[relocations];
    ASSERT_TRUE(rsrc.virtualSize >= 64 && reloc.rawSize >= 0x20);
    // The entry point lies at the same offset in the 32-bit and 64-bit optional headers, so either
    // structure gives the right place.
    const size_t entryPoint = image.optionalOffset + offsetof(IMAGE_OPTIONAL_HEADER32, AddressOfEntryPoint);
    auto put32 = [](std::vector<unsigned char>& b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> 8 * i);
    };
    // A directory takes eight bytes: the address, then the size at + 4.
    auto directory = [&](int index) { return image.directoriesOffset + 8 * index; };
    // 28 is the size of one debug entry. With the section at file offset 0x3000 and 0x500 bytes
    // long, it starts at 0x34E4, far from the tree's tables at the front.
    const size_t debugAt = rsrc.rawOffset + rsrc.virtualSize - 28;  // the last bytes of the tree's data
    // Four bytes into the 24 letters that the debug case appends, so the 16 bytes of debug data
    // lie inside the overlay and don't start with it.
    const uint32_t overlayPlace = static_cast<uint32_t>(notepad.size() + 4);
    struct CASE {
        const char* what;
        std::function<void(std::vector<unsigned char>&)> change;
    } cases[] = {
        {"the entry point", [&](std::vector<unsigned char>& b) { put32(b, entryPoint, rsrc.virtualAddress + 16); }},
        {"a relocated page",
         [&](std::vector<unsigned char>& b) {
             const size_t table = image.sectionTableOffset + 40 * relocations;
             const uint32_t size = GetU32(b.data() + directory(IMAGE_DIRECTORY_ENTRY_BASERELOC) + 4);
             // Adds a relocation block behind the existing ones. Its size of 8 is the bare block
             // header: it names a page of the resource section but relocates nothing there.
             put32(b, reloc.rawOffset + size, rsrc.virtualAddress);
             put32(b, reloc.rawOffset + size + 4, 8);
             put32(b, directory(IMAGE_DIRECTORY_ENTRY_BASERELOC) + 4, size + 8);
             // The section's size in memory grows with the directory, so that the added block
             // still counts as part of the section.
             put32(b, table + 8, size + 8);
         }},
        {"the debug directory, its data in the overlay",
         [&](std::vector<unsigned char>& b) {
             put32(b, directory(IMAGE_DIRECTORY_ENTRY_DEBUG), rsrc.virtualAddress + rsrc.virtualSize - 28);
             put32(b, directory(IMAGE_DIRECTORY_ENTRY_DEBUG) + 4, 28);
             std::fill(b.begin() + debugAt, b.begin() + debugAt + 28, 0);
             put32(b, debugAt + offsetof(IMAGE_DEBUG_DIRECTORY, Type), IMAGE_DEBUG_TYPE_CODEVIEW);
             put32(b, debugAt + offsetof(IMAGE_DEBUG_DIRECTORY, SizeOfData), 16);
             put32(b, debugAt + offsetof(IMAGE_DEBUG_DIRECTORY, PointerToRawData), overlayPlace);
             for (int i = 0; i < 24; ++i) b.push_back(static_cast<unsigned char>('a' + i));
         }},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> original = notepad;
        c.change(original);
        // The bytes the change appended plus those the program already had after its image: 24 + 0
        // for the debug case if the file ends with its image.
        const size_t overlay = original.size() - notepad.size() + (notepad.size() - image.imageEnd);
        const std::vector<unsigned char> written = Write(original, FirstOfProgram(), overlay);
        PEIMAGE after;
        ASSERT_TRUE(ReadPeImage({written.data(), written.size()}, after, &reason));
        ASSERT_EQ(after.sections.size(), image.sections.size() + 1);
        EXPECT_NE(after.resourceRva, rsrc.virtualAddress);
        // The overlay follows the image's end, so a file offset into it shifts by this difference.
        // It is signed so that the subtraction can't wrap.
        const int64_t moved = static_cast<int64_t>(after.imageEnd) - static_cast<int64_t>(image.imageEnd);
        std::vector<unsigned char> expected(original.begin() + rsrc.rawOffset, original.begin() + rsrc.rawOffset + rsrc.rawSize);
        if (std::string(c.what).find("debug") != std::string::npos) {
            const uint32_t pointer = GetU32(written.data() + debugAt + offsetof(IMAGE_DEBUG_DIRECTORY, PointerToRawData));
            EXPECT_EQ(pointer, overlayPlace + moved);
            EXPECT_EQ(std::memcmp(written.data() + pointer, original.data() + overlayPlace, 16), 0);
            // The pointer is the one field of the old section that may change, so the new value
            // goes into the expected bytes before they are compared.
            put32(expected, debugAt - rsrc.rawOffset + offsetof(IMAGE_DEBUG_DIRECTORY, PointerToRawData), pointer);
        }
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), written.begin() + rsrc.rawOffset));
        EXPECT_EQ(GetU32(written.data() + entryPoint), GetU32(original.data() + entryPoint));
    }
}

// Refused, with the reason and its system code, and nothing written.
TEST_F(ProgramIconWriter, RefusesSignedDamagedAndUnwritablePrograms)
{
    const std::vector<unsigned char> notepad = ReadWholeFile(NativeFolder() + L"\\notepad.exe");
    const uint32_t pe = GetU32(notepad.data() + 0x3C);
    const bool wide = GetU16(notepad.data() + pe + 24) == IMAGE_NT_OPTIONAL_HDR64_MAGIC;
    // 24 skips the signature and the file header. The directories start at different offsets in
    // the two forms of the optional header, so its magic number has to choose.
    const size_t directories = pe + 24 + (wide ? offsetof(IMAGE_OPTIONAL_HEADER64, DataDirectory) : offsetof(IMAGE_OPTIONAL_HEADER32, DataDirectory));
    // The section table follows the optional header, whose length is read from the file header and
    // not assumed.
    const size_t sections = pe + 24 + GetU16(notepad.data() + pe + 20);
    auto put32 = [](std::vector<unsigned char>& b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> 8 * i);
    };
    struct CASE {
        const char* what;
        std::function<void(std::vector<unsigned char>&)> change;
        PROGRAMWRITEERROR reason;
        DWORD error;
    } cases[] = {
        {"signed: a certificate table after the image",
         [&](std::vector<unsigned char>& b) {
             // The security directory holds a file offset and not an address, so the old end of
             // the file is where the appended table begins.
             const uint32_t at = static_cast<uint32_t>(b.size());
             put32(b, directories + 8 * IMAGE_DIRECTORY_ENTRY_SECURITY, at);
             put32(b, directories + 8 * IMAGE_DIRECTORY_ENTRY_SECURITY + 4, 16);
             const unsigned char certificate[16] = {16, 0, 0, 0, 0, 2, 2, 0, 0x30, 0x82, 1, 2, 3, 4, 5, 6};
             b.insert(b.end(), certificate, certificate + 16);
         },
         PROGRAMWRITE_SIGNED, 577},
        {"not a program", [](std::vector<unsigned char>& b) { b[0] = 'Z'; }, PROGRAMWRITE_DAMAGED, ERROR_BAD_EXE_FORMAT},
        {"cut inside its headers", [](std::vector<unsigned char>& b) { b.resize(0x120); }, PROGRAMWRITE_DAMAGED,
         ERROR_BAD_EXE_FORMAT},
        {"cut inside its last section",
         [&](std::vector<unsigned char>& b) {
             const size_t last = sections + 40 * (GetU16(b.data() + pe + 6) - 1);
             // Half of the last section's bytes go: one stored at 0x3000 with 0x400 bytes is cut
             // at 0x3200.
             b.resize(GetU32(b.data() + last + 20) + GetU32(b.data() + last + 16) / 2);
         },
         PROGRAMWRITE_DAMAGED, ERROR_BAD_EXE_FORMAT},
        {"a file alignment of 3",
         [&](std::vector<unsigned char>& b) { put32(b, pe + 24 + offsetof(IMAGE_OPTIONAL_HEADER32, FileAlignment), 3); },
         PROGRAMWRITE_DAMAGED, ERROR_BAD_EXE_FORMAT},
        {"sections out of order",
         [&](std::vector<unsigned char>& b) { put32(b, sections + 40 + 12, 0); }, PROGRAMWRITE_DAMAGED,
         ERROR_BAD_EXE_FORMAT},
        {"a resource tree pointing outside the program",
         [&](std::vector<unsigned char>& b) {
             // The headers remain readable and just the resources can't be reached, so the reason
             // differs from that of a damaged program.
             put32(b, directories + 8 * IMAGE_DIRECTORY_ENTRY_RESOURCE, 0x7FFFFFF0);
         },
         PROGRAMWRITE_NOT_REWRITABLE, ERROR_NOT_SUPPORTED},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> program = notepad;
        c.change(program);
        const std::vector<unsigned char> before = program;
        // Starts with some bytes, so that finding it empty shows that the writer cleared it on
        // failure.
        std::vector<unsigned char> written = {1, 2, 3};
        PROGRAMWRITEERROR reason = PROGRAMWRITE_NONE;
        // Clears what an earlier call left, so the code read below comes from this write.
        SetLastError(0);
        EXPECT_FALSE(WriteProgramIcon({program.data(), program.size()}, FirstOfProgram(), {icon.data(), icon.size()},
                                      written, &reason));
        EXPECT_EQ(reason, c.reason);
        EXPECT_EQ(GetLastError(), c.error);
        EXPECT_TRUE(written.empty());
        // The writer works on the caller's buffer through a pointer; a refusal must leave that
        // input unchanged too.
        EXPECT_EQ(program, before);
    }
    // An icon file that is not one.
    std::vector<unsigned char> written;
    PROGRAMWRITEERROR reason = PROGRAMWRITE_NONE;
    std::vector<unsigned char> bad = icon;
    bad[2] = 2;  // a cursor
    EXPECT_FALSE(WriteProgramIcon({notepad.data(), notepad.size()}, FirstOfProgram(), {bad.data(), bad.size()}, written, &reason));
    EXPECT_EQ(reason, PROGRAMWRITE_ICON_NOT_VALID);
    bad = icon;
    // The 6-byte header and 8 bytes into the first record lead to its size field at byte 14.
    put32(bad, 6 + 8, 0x7FFFFFFF);  // the first entry's size past the file
    EXPECT_FALSE(WriteProgramIcon({notepad.data(), notepad.size()}, FirstOfProgram(), {bad.data(), bad.size()}, written, &reason));
    EXPECT_EQ(reason, PROGRAMWRITE_ICON_NOT_VALID);
}

// The output of a program started with the arguments, and its exit code.
struct RUN {
    // Keeps this value if the pipe or the process can't be created, so such a run doesn't look
    // like an exit code of 0.
    DWORD code = 0xFFFFFFFF;
    std::string out;
    bool sawWindow = false;
};

// Called by EnumWindows for one top-level window after another; param points to the process id
// looked for and a flag to set. It picks visible windows without an owner, which leaves out the
// owned dialogs. WM_CLOSE is posted and not sent, so a busy program can't block the test.
BOOL CALLBACK CloseWindowOf(HWND window, LPARAM param)
{
    auto* run = reinterpret_cast<std::pair<DWORD, bool>*>(param);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == run->first && IsWindowVisible(window) && !GetWindow(window, GW_OWNER)) {
        run->second = true;
        PostMessageW(window, WM_CLOSE, 0, 0);
    }
    return TRUE;
}

// Runs a program to its end and collects what it wrote. The output is read after the process has
// finished, so it has to fit into the pipe's buffer of 1 << 20 bytes; a program that writes more
// would wait until the time limit ends it.
RUN Start(const std::wstring& path, const std::wstring& arguments, bool closeWindow)
{
    RUN run;
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE read = nullptr, write = nullptr;
    if (!CreatePipe(&read, &write, &inherit, 1 << 20)) return run;
    // Just the write end is meant for the child; both were created inheritable.
    SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = startup.hStdError = write;
    // The quotes keep a path with spaces together. CreateProcessW may write into the command line,
    // so it gets this string's own buffer.
    std::wstring line = L"\"" + path + L"\" " + arguments;
    PROCESS_INFORMATION process = {};
    const BOOL started = CreateProcessW(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    // As long as this process holds a write end, the reading loop below would never see the end of
    // the output.
    CloseHandle(write);
    if (started) {
        std::pair<DWORD, bool> child(process.dwProcessId, false);
        // Waits up to 400 times 50 ms, about 20 seconds. Windows are looked for again on each
        // round, because the program may need a while to show its own.
        for (int i = 0; i < 400 && WaitForSingleObject(process.hProcess, 50) != WAIT_OBJECT_0; ++i)
            if (closeWindow) EnumWindows(CloseWindowOf, reinterpret_cast<LPARAM>(&child));
        // A program still running after that is ended, and its exit code then fails the tests'
        // check for 0.
        if (WaitForSingleObject(process.hProcess, 0) != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 0xDEAD);
        GetExitCodeProcess(process.hProcess, &run.code);
        run.sawWindow = child.second;
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    }
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(read, buffer, sizeof buffer, &got, nullptr) && got) run.out.append(buffer, got);
    CloseHandle(read);
    return run;
}

// Written programs still start and work: notepad shows its window and closes, Pictavor.com answers --help.
TEST_F(ProgramIconWriter, WrittenProgramsStillRun)
{
    for (const std::wstring& folder : {NativeFolder(), WindowsFolder(L"syswow64")}) {
        SCOPED_TRACE(Narrow(folder));
        const std::vector<unsigned char> written = Write(ReadWholeFile(folder + L"\\notepad.exe"), FirstOfProgram());
        const std::wstring path = OutputPath(folder == NativeFolder() ? L"notepad-runs.exe" : L"notepad-x86-runs.exe");
        ASSERT_TRUE(WriteWholeFile(path, written.data(), written.size()));
        const RUN run = Start(path, L"", true);
        EXPECT_TRUE(run.sawWindow);
        EXPECT_EQ(run.code, 0u);
        // The loader maps the written file as an image (not a copy of its
        // own): the icon it gives from the mapped image is the new one.
        const bool sameMachine = (folder == NativeFolder()) == (sizeof(void*) == 8);
        if (!sameMachine) continue;
        // Maps the program as an image without loading the DLLs it imports or running its code.
        HMODULE image = LoadLibraryExW(path.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
        ASSERT_TRUE(image);
        // The loader marks handles of data files in their lowest bits; a real image address has
        // them clear.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(image) & 3, 0u);  // an image, not a data file
        const RESOURCENAME group = FirstGroup(written);
        HICON icon = static_cast<HICON>(LoadImageW(image, ResourceId(group), IMAGE_ICON, 32, 32, 0));
        EXPECT_EQ(DrawIcon(icon, 32), ExpectedPixels(32));
        DestroyIcon(icon);
        FreeLibrary(image);
    }
    const std::vector<unsigned char> written = Write(ReadWholeFile(BinaryPath(L"Pictavor.com")), FirstOfProgram());
    const std::wstring path = OutputPath(L"Pictavor-runs.com");
    ASSERT_TRUE(WriteWholeFile(path, written.data(), written.size()));
    // The unchanged program's output is the measure, so the help text can change without touching
    // this test.
    const RUN before = Start(BinaryPath(L"Pictavor.com"), L"--help", false);
    const RUN after = Start(path, L"--help", false);
    EXPECT_EQ(after.code, 0u);
    // Two runs that both printed nothing would compare equal below; this asks for real output.
    EXPECT_GT(after.out.size(), 100u);
    EXPECT_EQ(after.out, before.out);
}

}  // namespace
