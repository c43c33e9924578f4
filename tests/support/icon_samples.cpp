// tests/support/icon_samples.cpp
#include "support/icon_samples.h"

#include <cstring>

#include "document/icon_document.h"
#include "icon/icon_builder.h"
#include "icon/icon_file.h"
#include "imaging/png_writer.h"
#include "support/bitmaps.h"
#include "support/test_support.h"

namespace {

// Draws test bitmaps from a fixed formula, collects them as icon items, turns such items into the
// bytes of an icon file, and supplies program files and guarded memory for a reader to work on.
// One pattern value from 0 to 10 picks a pixel's colour and alpha, or its palette index, so equal
// arguments give equal images. A SAMPLEITEMS list owns the bitmaps put into it until its
// destructor runs.
uint32_t Pattern(int x, int y) { return static_cast<uint32_t>((x * 7 + y * 13 + (x * y) % 5) % 11); }

// 0xRRGGBB values. This table and the alphas need eleven entries each, since Pattern's remainder
// indexes both without a check.
const uint32_t colours24[] = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0x808080,
                              0xFEFFFF, 0x102030, 0xC0C0C0, 0x800080, 0x00FFFF};
const BYTE alphas[] = {255, 0, 128, 255, 64, 255, 0, 255, 200, 255, 1};

// A full colour table. With `keys`, `withBlack` puts black at index 0 and
// one colour stands at two indexes, as colour keys meet them.
std::vector<RGBQUAD> Palette(int bits, bool withBlack, bool keys)
{
    std::vector<RGBQUAD> colors;
    for (int i = 0; i < (1 << bits); ++i) {
        const BYTE v = static_cast<BYTE>(i * 255 / ((1 << bits) - 1));
        // RGBQUAD starts with blue, then green and red. Without withBlack blue is at least 40, so
        // no entry can be black.
        colors.push_back({static_cast<BYTE>(withBlack ? v : 40 + v / 2), static_cast<BYTE>(255 - v),
                          static_cast<BYTE>((i * 37) & 0xFF), 0});
    }
    // At 4 bits entry 13 repeats entry 3. A table of two colours has no room for this: the index
    // would be -1.
    if (keys && bits >= 4) colors[(1 << bits) - 3] = colors[3];
    if (keys && withBlack) colors[0] = {0, 0, 0, 0};
    return colors;
}

}  // namespace

HBITMAP MakePatternImage(int width, int height, int bits, bool withBlack, bool alpha, bool keyPalette)
{
    HBITMAP image =
        MakeSection(width, height, bits, bits <= 8 ? Palette(bits, withBlack, keyPalette) : std::vector<RGBQUAD>{});
    unsigned char* base = SectionBits(image);
    const int stride = SectionStride(image);
    for (int y = 0; y < height; ++y) {
        // Rows are stored bottom-up, so y 0, the top, is the last row in memory.
        unsigned char* row = base + static_cast<size_t>(height - 1 - y) * stride;
        for (int x = 0; x < width; ++x) {
            const uint32_t p = Pattern(x, y), c = colours24[p];
            if (bits <= 8) {
                // The leftmost pixel takes the highest bits: at 4 bits, x 3 begins at bit 12, so
                // it goes to byte 1 with shift 0. The value is ORed in, which needs the section's
                // bits to start as 0.
                const int bit = x * bits, shift = 8 - bits - bit % 8;
                row[bit / 8] |= static_cast<unsigned char>((p % (1u << bits)) << shift);
            } else if (bits == 16) {
                // Five bits a channel, red highest: 0x808080 gives 16 three times, so 0x4210.
                const uint16_t v = static_cast<uint16_t>((c >> 19 & 31) << 10 | (c >> 11 & 31) << 5 | (c >> 3 & 31));
                std::memcpy(row + 2 * x, &v, 2);
            } else {
                unsigned char* out = row + x * (bits / 8);
                out[0] = c & 0xFF, out[1] = c >> 8 & 0xFF, out[2] = c >> 16 & 0xFF;
                if (bits == 32) out[3] = alpha ? alphas[p] : 0;
            }
        }
    }
    GdiFlush();
    return image;
}

SAMPLEITEMS::~SAMPLEITEMS()
{
    for (ICONITEM& item : list) DeleteItemBitmaps(item);
}

// The list takes over the bitmap. The reference lasts only until the next Add, which may move the
// items, so callers set further fields at once.
ICONITEM& SAMPLEITEMS::Add(HBITMAP image, int mode, uint32_t flags)
{
    ICONITEM item;
    item.image = image;
    item.mode = mode;
    item.flags = flags;
    list.push_back(item);
    return list.back();
}

void AddEveryKindOfItem(SAMPLEITEMS& items)
{
    // A PNG file kept as it was read, as the add command keeps one.
    {
        HBITMAP source = MakePatternImage(256, 256, 32);
        ICONITEM& stored = items.Add(source, MODE_ALPHA, ITEM_EMBED_PNG | ITEM_HAS_PNG_DATA);
        EncodePng(stored.pngData, source);
    }
    const SIZE sizes[] = {{1, 1}, {16, 16}, {33, 5}};
    for (int bits : {1, 4, 8, 16, 24, 32}) {
        for (const SIZE& s : sizes) {
            // These widths and depths give corners 0, 1 and 2; the 31 x 3 item further down brings
            // in corner 3.
            items.Add(MakePatternImage(s.cx, s.cy, bits, bits != 1), MODE_EDGE).corner = (s.cx + bits) % 4;
            items.Add(MakePatternImage(s.cx, s.cy, bits), MODE_COLOR).colorIndex = bits % 16;
            items.Add(MakePatternImage(s.cx, s.cy, bits), MODE_OPAQUE);
        }
        ICONITEM& masked = items.Add(MakePatternImage(12, 10, bits), MODE_ALPHAMASK);
        masked.mask = MakePatternImage(12, 10, bits == 1 ? 8 : bits);
    }
    items.Add(MakePatternImage(31, 3, 4), MODE_EDGE).corner = 3;
    items.Add(MakePatternImage(16, 16, 32, true, false), MODE_EDGE);  // 32 bits without alpha
    items.Add(MakePatternImage(48, 48, 32), MODE_ALPHA);
    items.Add(MakePatternImage(48, 48, 32), MODE_ALPHA, ITEM_EMBED_PNG);
    items.Add(MakePatternImage(20, 20, 24), MODE_OPAQUE, ITEM_EMBED_PNG);
    items.Add(MakePatternImage(256, 256, 32), MODE_ALPHA);
    items.Add(MakePatternImage(256, 256, 8), MODE_EDGE);
    items.Add(MakePatternImage(256, 256, 24), MODE_OPAQUE, ITEM_EMBED_PNG);
}

std::vector<unsigned char> WriteItemsAsIcon(const std::vector<ICONITEM>& items)
{
    std::vector<BUILTENTRY> entries;
    const std::wstring path = TempFilePath(L"samples.ico");
    if (!BuildIconEntries(items, RGB(0, 0, 0), entries) || !WriteIconFile(path.c_str(), entries)) return {};
    std::vector<unsigned char> bytes = ReadWholeFile(path);
    DeleteFileW(path.c_str());
    return bytes;
}

std::vector<std::wstring> WineProgramPaths()
{
    wchar_t folder[MAX_PATH] = L"";
    GetSystemDirectoryW(folder, MAX_PATH);
    std::vector<std::wstring> paths;
    for (const wchar_t* name : {L"shell32.dll", L"user32.dll", L"comctl32.dll", L"notepad.exe", L"regedit.exe",
                                L"winefile.exe", L"taskmgr.exe", L"winemine.exe", L"comdlg32.dll"}) {
        const std::wstring path = std::wstring(folder) + L"\\" + name;
        // Files that aren't installed are left out, so the list may be short or empty.
        if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) paths.push_back(path);
    }
    return paths;
}

BOOL ListIconGroupsOfFile(const std::wstring& path, std::vector<ICONGROUP>& groups)
{
    const std::vector<unsigned char> bytes = ReadWholeFile(path);
    return ListIconGroups(bytes.data(), bytes.size(), groups);
}

BOOL ReadIconGroupOfFile(const std::wstring& path, const ICONGROUP& group, ICONENTRIES& icon)
{
    const std::vector<unsigned char> bytes = ReadWholeFile(path);
    return ReadIconGroup(bytes.data(), bytes.size(), group, icon);
}

GUARDEDBYTES::GUARDEDBYTES(size_t largest)
{
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    const size_t page = system.dwPageSize;
    // Protection works on whole pages, so the size is rounded up: with pages of 4096 bytes, 5000
    // becomes 8192. A size of 0 still gets one page.
    capacity = (largest + page - 1) / page * page;
    if (capacity == 0) capacity = page;
    region = static_cast<unsigned char*>(VirtualAlloc(nullptr, capacity + page, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    DWORD old = 0;
    if (region) VirtualProtect(region + capacity, page, PAGE_NOACCESS, &old);
}

GUARDEDBYTES::~GUARDEDBYTES()
{
    if (region) VirtualFree(region, 0, MEM_RELEASE);
}

const unsigned char* GUARDEDBYTES::Place(const std::vector<unsigned char>& bytes)
{
    const size_t size = bytes.size() < capacity ? bytes.size() : capacity;
    // 100 bytes in a capacity of 4096 begin at offset 3996. Bytes past the capacity are cut off,
    // empty input returns the guard page's own address, and the next call overwrites this copy.
    unsigned char* start = region + capacity - size;
    if (size) std::memcpy(start, bytes.data(), size);
    return start;
}
