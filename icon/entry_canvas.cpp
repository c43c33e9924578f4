// icon/entry_canvas.cpp
#include "icon/entry_canvas.h"

#include "imaging/bitmap_utils.h"
#include "imaging/image_limits.h"
#include "imaging/section_view.h"
#include "model/win32_holders.h"

#include <cstring>

// Reads a bitmap's colours and prepares the entry that the bitmap builders then edit.
// ReadColorPixels settles where the rows come from: the section's own memory when ViewSectionRows
// accepts the image, with rowBuffer to convert depths other than 32, or else a whole copy made by
// GDI; Row hides the difference from its callers. The destructor frees the two heap blocks but not
// the view, whose memory is the bitmap's, so the bitmap must outlive the COLORPIXELS.
// PrepareBitmapEntry likewise copies section rows directly where it can and otherwise asks
// GetDIBits.
COLORPIXELS::~COLORPIXELS()
{
    if (whole) HeapFree(GetProcessHeap(), 0, whole);
    if (rowBuffer) HeapFree(GetProcessHeap(), 0, rowBuffer);
}

namespace {

// 5 bits widened to 8 as GDI widens them: the top bits repeated below.
inline uint32_t Widen5(uint32_t v) { return v << 3 | v >> 2; }

// One row of colours straight from a section of 24 or 16 bits.
void ConvertSectionRow(const SECTIONVIEW& view, int row, uint32_t* out)
{
    const unsigned char* in = view.bottom + row * view.stride;
    if (view.bitCount == 24) {
        for (int x = 0; x < view.width; ++x, in += 3) out[x] = in[0] | in[1] << 8 | in[2] << 16;
        return;
    }
    for (int x = 0; x < view.width; ++x, in += 2) {
        const uint32_t v = in[0] | in[1] << 8;
        // Five bits each with blue lowest, the top bit ignored: 0x7C00 has red 31, widened to 31
        // << 3 | 31 >> 2 = 255, and gives 0x00FF0000.
        out[x] = Widen5(v & 31) | Widen5(v >> 5 & 31) << 8 | Widen5(v >> 10 & 31) << 16;
    }
}

// The colours as GDI converts them, for any bitmap.
bool ReadThroughGdi(HBITMAP image, const BITMAP& info, uint32_t* pixels)
{
    BITMAPINFO request = {};
    // A positive height asks GDI for bottom-up rows, the order Row promises.
    request.bmiHeader = MakeInfoHeader(info.bmWidth, info.bmHeight, 32);
    ScopedMemoryDC dc(nullptr);
    if (!dc.dc) return false;
    // Cleared so that an error left by an earlier call is not taken for this one's; if GetDIBits
    // sets none, ERROR_INVALID_DATA stands in.
    SetLastError(0);
    if (GetDIBits(dc.dc, image, 0, info.bmHeight, pixels, &request, DIB_RGB_COLORS) == info.bmHeight) return true;
    if (GetLastError() == 0) SetLastError(ERROR_INVALID_DATA);
    return false;
}

}  // namespace

bool DescribeBitmap(HBITMAP image, BITMAP* info)
{
    // The type is checked first because GetObjectW also succeeds for pens, brushes and fonts, and
    // would fill the buffer with their structures.
    if (GetObjectType(image) == OBJ_BITMAP && GetObjectW(image, sizeof *info, info)) return true;
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
}

const uint32_t* COLORPIXELS::Row(int row)
{
    if (whole) return whole + static_cast<size_t>(row) * width;
    // Rows from the section or the whole copy point into lasting memory, while converted rows all
    // share rowBuffer, so two of them can't be compared side by side.
    if (view.bitCount == 32) return reinterpret_cast<const uint32_t*>(view.bottom + row * view.stride);
    ConvertSectionRow(view, row, rowBuffer);
    return rowBuffer;
}

bool ReadColorPixels(HBITMAP image, COLORPIXELS& colors)
{
    BITMAP info = {};
    if (!DescribeBitmap(image, &info)) return false;
    // 4ull makes the product 64-bit: 40000 x 40000 pixels need 6,400,000,000 bytes, which 32 bits
    // can't hold. A negative side would wrap here, but the next test refuses it by its sign.
    const uint64_t bytes = 4ull * info.bmWidth * info.bmHeight;
    if (info.bmWidth <= 0 || info.bmHeight <= 0 || bytes > kMaxBitmapBytes) {
        SetLastError(ERROR_INVALID_DATA);
        return false;
    }
    colors.width = info.bmWidth;
    colors.height = info.bmHeight;
    if (ViewSectionRows(image, &colors.view)) {
        if (colors.view.bitCount == 32) return true;
        colors.rowBuffer = static_cast<uint32_t*>(HeapAlloc(GetProcessHeap(), 0, static_cast<SIZE_T>(info.bmWidth) * 4));
        if (colors.rowBuffer) return true;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    colors.whole = static_cast<uint32_t*>(HeapAlloc(GetProcessHeap(), 0, static_cast<SIZE_T>(bytes)));
    if (!colors.whole) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    if (!ReadThroughGdi(image, info, colors.whole)) return false;
    // Images below 32 bits have no fourth byte of their own, so whatever GDI left there is cleared
    // before HasAlphaValues can take it for alpha.
    if (info.bmBitsPixel != 32)
        for (uint64_t i = 0; i < bytes / 4; ++i) colors.whole[i] &= 0x00FFFFFF;
    return true;
}

uint32_t ColorKeyPixel(COLORPIXELS& colors, int corner, COLORREF key)
{
    if (corner >= 0 && corner <= 3) {
        // (0, 0) is the top left of the image; rows count from the bottom.
        const int x = corner >= 2 ? colors.width - 1 : 0;
        const int y = corner == 1 || corner == 3 ? colors.height - 1 : 0;
        // With 16 rows, corner 1 has y = 15 and reads bottom-up row 0, while corner 0 has y = 0
        // and reads row 15.
        key = PixelColor(colors.Row(colors.height - 1 - y)[x]);
    }
    // A COLORREF has red lowest and a pixel has blue lowest, so the two are swapped: RGB(255, 0,
    // 128), which is 0x008000FF, becomes 0x00FF0080.
    return GetRValue(key) << 16 | GetGValue(key) << 8 | GetBValue(key);
}

bool HasAlphaValues(COLORPIXELS& colors)
{
    for (int row = 0; row < colors.height; ++row) {
        const uint32_t* pixel = colors.Row(row);
        for (int x = 0; x < colors.width; ++x)
            if (pixel[x] & 0xFF000000u) return true;
    }
    return false;
}

BOOL FailEntry(BUILTENTRY& entry, DWORD error)
{
    // A caller's GetLastError() argument is evaluated before this runs, and the error is set
    // afterwards, so freeing the blocks can't hide the cause.
    ReleaseEntryBits(entry);
    SetLastError(error);
    return FALSE;
}

namespace {

unsigned char* AllocateBlock(uint32_t bytes, DWORD flags)
{
    return static_cast<unsigned char*>(HeapAlloc(GetProcessHeap(), flags, bytes ? bytes : 1));
}

// Copies a section's rows in place of GetDIBits where the layouts allow: the
// same depth, or 32 bits read at 24 (the fourth byte dropped). Row padding stays 0.
bool CopySectionRows(HBITMAP image, int bitCount, unsigned char* out, uint32_t stride)
{
    SECTIONVIEW view;
    if (!ViewSectionRows(image, &view)) return false;
    if (view.bitCount == bitCount) {
        // Pixel bytes only, without the padding: 10 pixels at 24 bits are 30 bytes of a 32-byte
        // row, and the zeroed block keeps the last 2 at 0.
        const size_t bytes = static_cast<size_t>(view.width) * bitCount / 8;
        for (int row = 0; row < view.height; ++row)
            std::memcpy(out + static_cast<size_t>(row) * stride, view.bottom + row * view.stride, bytes);
        return true;
    }
    // Other pairs of depths are left to GetDIBits; nothing has been written to `out` by then.
    if (view.bitCount != 32 || bitCount != 24) return false;
    for (int row = 0; row < view.height; ++row) {
        const unsigned char* in = view.bottom + row * view.stride;
        unsigned char* to = out + static_cast<size_t>(row) * stride;
        for (int x = 0; x < view.width; ++x, in += 4, to += 3) to[0] = in[0], to[1] = in[1], to[2] = in[2];
    }
    return true;
}

}  // namespace

BOOL PrepareBitmapEntry(BUILTENTRY& entry, HBITMAP image, int bitCount)
{
    BITMAP info = {};
    if (!DescribeBitmap(image, &info)) return FailEntry(entry, ERROR_INVALID_HANDLE);
    if (info.bmWidth <= 0 || info.bmHeight <= 0) return FailEntry(entry, ERROR_INVALID_DATA);
    // Blocks from an earlier build are freed before the pointers to them are overwritten below.
    ReleaseEntryBits(entry);
    entry.bitmap = info;

    BITMAPINFOHEADER& header = entry.header;
    header = MakeInfoHeader(info.bmWidth, info.bmHeight, bitCount);
    std::memset(entry.colorTable, 0, sizeof entry.colorTable);
    entry.colorCount = static_cast<uint32_t>(GetColorTableCount(&header));
    entry.headerSize = sizeof header + 4 * entry.colorCount;

    const uint64_t xorBytes = DibRowBytes(info.bmWidth, bitCount) * info.bmHeight;
    const uint64_t andBytes = DibRowBytes(info.bmWidth, 1) * info.bmHeight;
    if (xorBytes > kMaxBitmapBytes || andBytes > kMaxBitmapBytes) return FailEntry(entry, ERROR_NOT_ENOUGH_MEMORY);
    entry.xorSize = static_cast<uint32_t>(xorBytes);
    entry.andSize = static_cast<uint32_t>(andBytes);
    // A 16 x 16 image at 24 bits has no colour table: 40 + 48 * 16 + 4 * 16 = 872 bytes.
    entry.bytesInRes = entry.headerSize + entry.xorSize + entry.andSize;

    entry.xorBits = AllocateBlock(entry.xorSize, HEAP_ZERO_MEMORY);
    // Zero bits in the AND mask mean opaque, so the builders only ever have to set bits.
    entry.andBits = AllocateBlock(entry.andSize, HEAP_ZERO_MEMORY);
    if (!entry.xorBits || !entry.andBits) return FailEntry(entry, ERROR_NOT_ENOUGH_MEMORY);

    if (CopySectionRows(image, bitCount, entry.xorBits, entry.xorSize / static_cast<uint32_t>(info.bmHeight)))
        return TRUE;
    ScopedMemoryDC dc(nullptr);
    if (!dc.dc) return FailEntry(entry, GetLastError());
    SetLastError(0);
    // Reads every row converted to the entry's depth; a palette depth fills the colour table.
    const int lines = GetDIBits(dc.dc, image, 0, info.bmHeight, entry.xorBits, reinterpret_cast<BITMAPINFO*>(&header),
                                DIB_RGB_COLORS);
    if (lines != info.bmHeight) return FailEntry(entry, GetLastError() ? GetLastError() : ERROR_INVALID_DATA);
    // GetDIBits may fill in sizes of its own; the file's header has them 0.
    header.biSizeImage = header.biClrUsed = header.biClrImportant = 0;
    header.biXPelsPerMeter = header.biYPelsPerMeter = 0;
    return TRUE;
}
