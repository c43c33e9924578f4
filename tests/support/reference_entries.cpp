// tests/support/reference_entries.cpp
#include "support/reference_entries.h"

#include "imaging/bitmap_utils.h"
#include "support/bitmaps.h"

namespace {

// Builds opaque, colour-keyed and alpha-masked entries by drawing on copies of the images given,
// then reading the result as bottom-up rows with GetDIBits. The colour read also sets the entry's
// header and colour table, while the mask read fills only the AND bits, where 1 means transparent.
// Each bitmap has to leave its device context before it is read. The structure gives GetDIBits
// room for a full table of 256 colours, where a plain BITMAPINFO has room for one.
struct INFO256 {
    BITMAPINFOHEADER header;
    RGBQUAD colors[256];
};

// Reads a bitmap's bits at `bits` per pixel, bottom-up, with its colour table.
bool ReadBits(HBITMAP bitmap, int bits, REFERENCEENTRY& entry, std::vector<unsigned char>& out, bool monochrome)
{
    BITMAP info = {};
    GetObjectW(bitmap, sizeof info, &info);
    INFO256 request = {};
    request.header.biSize = sizeof request.header;
    request.header.biWidth = info.bmWidth;
    request.header.biHeight = info.bmHeight;
    request.header.biPlanes = 1;
    request.header.biBitCount = static_cast<WORD>(bits);
    request.header.biCompression = BI_RGB;
    // Black is index 0 and white index 1, so the white pixels of a mask become set AND bits.
    if (monochrome) {
        request.colors[0] = {0, 0, 0, 0};
        request.colors[1] = {255, 255, 255, 0};
    }
    // Rows are padded to 4 bytes: 33 pixels of 1 bit take 8 bytes.
    out.assign(static_cast<size_t>((info.bmWidth * bits + 31) / 32 * 4) * info.bmHeight, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    const int lines = GetDIBits(dc, bitmap, 0, info.bmHeight, out.data(), reinterpret_cast<BITMAPINFO*>(&request),
                                DIB_RGB_COLORS);
    DeleteDC(dc);
    if (!monochrome) {
        entry.header = request.header;
        // GetDIBits may fill these fields in; they are cleared so that the header can be compared
        // byte for byte.
        entry.header.biSizeImage = entry.header.biClrUsed = entry.header.biClrImportant = 0;
        entry.header.biXPelsPerMeter = entry.header.biYPelsPerMeter = 0;
        entry.header.biHeight = 2 * info.bmHeight;
        // The table is taken at its full length, 16 colours for 4 bits; deeper images than 8 bits
        // have none.
        const int count = bits <= 8 ? 1 << bits : 0;
        entry.colors.assign(request.colors, request.colors + count);
    }
    return lines == info.bmHeight;
}

// A 32-bit image whose fourth byte is 0 everywhere has no alpha: the program
// makes its visible pixels opaque so that every reader shows what Windows shows.
void OpaqueWhereVisible(HBITMAP image, REFERENCEENTRY& entry)
{
    BITMAP info = {};
    GetObjectW(image, sizeof info, &info);
    if (info.bmBitsPixel != 32) return;
    // A single fourth byte other than 0 means the image has real alpha, which must stay as it is.
    for (size_t i = 3; i < entry.xorBits.size(); i += 4)
        if (entry.xorBits[i]) return;
    // Both buffers are bottom-up, so one row number serves both. A clear AND bit marks a visible
    // pixel: x 10 is tested in byte 1 with 0x20.
    const int andStride = (info.bmWidth + 31) / 32 * 4;
    for (int row = 0; row < info.bmHeight; ++row)
        for (int x = 0; x < info.bmWidth; ++x)
            if (!(entry.andBits[row * andStride + x / 8] & (0x80 >> (x % 8))))
                entry.xorBits[(static_cast<size_t>(row) * info.bmWidth + x) * 4 + 3] = 0xFF;
}

bool IsBlack(const RGBQUAD& c) { return c.rgbRed == 0 && c.rgbGreen == 0 && c.rgbBlue == 0; }

// For a palette image whose colour table has no black: a copy of it in which
// SetPixelV(black) finds a black entry. The table goes to the depth that has
// room for one more colour (*bits becomes 4, 8 or, for 256 colours, 24), the
// image's indexes are kept and black comes after its colours. Null when the
// table has black.
HBITMAP WorkingCopyWithBlack(HBITMAP image, int* bits)
{
    BITMAP info = {};
    GetObjectA(image, sizeof info, &info);
    REFERENCEENTRY read;
    std::vector<unsigned char> indexes;
    if (!ReadBits(image, *bits, read, indexes, false)) return nullptr;
    for (const RGBQUAD& c : read.colors)
        if (IsBlack(c)) return nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, image);
    RGBQUAD table[256];
    // The image must be selected for this call, which returns how many colours its table really
    // has.
    UINT own = GetDIBColorTable(dc, 0, 256, table);
    SelectObject(dc, old);
    DeleteDC(dc);

    std::vector<RGBQUAD> colors = read.colors;
    const int from = *bits;
    // A full table has no free index: 2 colours move to 4 bits with black at 2, and 16 move to 8
    // bits with black at 16. After 256 colours no palette is left, and 24 bits can hold black
    // directly.
    if (own >= colors.size()) {
        if (from == 8) {
            *bits = 24;
            return CreateCopy24(image, info.bmWidth, info.bmHeight);
        }
        *bits = from == 1 ? 4 : 8;
        colors.resize(static_cast<size_t>(1) << *bits, RGBQUAD{0, 0, 0, 0});
    }
    colors[own] = RGBQUAD{0, 0, 0, 0};
    HBITMAP copy = MakeSection(info.bmWidth, info.bmHeight, *bits, colors);
    const int fromStride = (info.bmWidth * from + 31) / 32 * 4;
    for (int row = 0; row < info.bmHeight; ++row) {
        const unsigned char* in = indexes.data() + static_cast<size_t>(row) * fromStride;
        unsigned char* out = SectionBits(copy) + static_cast<size_t>(row) * SectionStride(copy);
        for (int x = 0; x < info.bmWidth; ++x) {
            const int fromBit = x * from, toBit = x * *bits;
            // Takes the index out from the high end of its byte: at 4 bits, x 1 is the low half of
            // byte 0. The number is kept as it is, since the old colours kept their places.
            const unsigned index = in[fromBit / 8] >> (8 - from - fromBit % 8) & ((1u << from) - 1);
            out[toBit / 8] |= static_cast<unsigned char>(index << (8 - *bits - toBit % 8));
        }
    }
    GdiFlush();
    return copy;
}

}  // namespace

REFERENCEENTRY ReferenceOpaqueEntry(HBITMAP image)
{
    BITMAP info = {};
    GetObjectW(image, sizeof info, &info);
    // An opaque entry of a 32-bit image is written at 24 bits, which drops the fourth byte.
    HBITMAP working = info.bmBitsPixel == 32 ? CreateCopy24(image, info.bmWidth, info.bmHeight) : DuplicateBitmap(image);
    REFERENCEENTRY entry;
    entry.ok = ReadBits(working, info.bmBitsPixel == 32 ? 24 : info.bmBitsPixel, entry, entry.xorBits, false);
    entry.andBits.assign(static_cast<size_t>((info.bmWidth + 31) / 32 * 4) * info.bmHeight, 0);
    DeleteObject(working);
    return entry;
}

REFERENCEENTRY ReferenceColorKeyEntry(HBITMAP image, int corner, COLORREF key)
{
    BITMAP info = {};
    GetObjectW(image, sizeof info, &info);
    const int w = info.bmWidth, h = info.bmHeight;
    HBITMAP original = DuplicateBitmap(image);
    HBITMAP mask = CreateBitmap(w, h, 1, 1, nullptr);
    HDC screen = GetDC(nullptr);
    HDC a = CreateCompatibleDC(screen), b = CreateCompatibleDC(screen);
    HGDIOBJ oldA = SelectObject(a, original), oldB = SelectObject(b, mask);
    const POINT corners[] = {{0, 0}, {0, h - 1}, {w - 1, 0}, {w - 1, h - 1}};
    // Corners run top left, bottom left, top right, bottom right. Any other number leaves the key
    // passed in.
    if (corner >= 0 && corner <= 3) key = GetPixel(a, corners[corner].x, corners[corner].y);
    // The keyed pixels are noted before anything is painted, because the painting may go to a copy
    // of another depth. Comparing colours, not indexes, also keys two palette entries of the same
    // colour.
    std::vector<bool> keyed(static_cast<size_t>(w) * h);
    bool anyKeyed = false;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            keyed[static_cast<size_t>(y) * w + x] = GetPixel(a, x, y) == key;
            anyKeyed = anyKeyed || keyed[static_cast<size_t>(y) * w + x];
            SetPixelV(b, x, y, GetPixel(a, x, y) == key ? RGB(255, 255, 255) : RGB(0, 0, 0));
        }
    // WorkingCopyWithBlack reads this bitmap and selects it into a context of its own, so it has
    // to be released here first.
    SelectObject(a, oldA);

    int bits = info.bmBitsPixel;
    // Without a keyed pixel no black is needed, and the image keeps its depth.
    HBITMAP withBlack = bits <= 8 && anyKeyed ? WorkingCopyWithBlack(original, &bits) : nullptr;
    HBITMAP working = withBlack ? withBlack : original;
    SelectObject(a, working);
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y)
            if (keyed[static_cast<size_t>(y) * w + x]) SetPixelV(a, x, y, RGB(0, 0, 0));
    SelectObject(a, oldA);
    SelectObject(b, oldB);
    REFERENCEENTRY entry;
    entry.ok = ReadBits(working, bits, entry, entry.xorBits, false) && ReadBits(mask, 1, entry, entry.andBits, true);
    // Needs both the colour bits and the AND bits, so it comes after both reads.
    OpaqueWhereVisible(image, entry);
    DeleteDC(a);
    DeleteDC(b);
    ReleaseDC(nullptr, screen);
    if (withBlack) DeleteObject(withBlack);
    DeleteObject(original);
    DeleteObject(mask);
    return entry;
}

REFERENCEENTRY ReferenceAlphaMaskEntry(HBITMAP image, HBITMAP maskImage)
{
    BITMAP info = {};
    GetObjectW(image, sizeof info, &info);
    const int w = info.bmWidth, h = info.bmHeight;
    HBITMAP working = CreateCopy32(image, w, h);
    HBITMAP maskCopy = DuplicateBitmap(maskImage);
    HBITMAP mono = CreateBitmap(w, h, 1, 1, nullptr);
    HDC a = CreateCompatibleDC(nullptr), b = CreateCompatibleDC(nullptr);

    HGDIOBJ oldA = SelectObject(a, maskCopy), oldB = SelectObject(b, working);
    // Only pure black in the mask is transparent. Those pixels are blackened here, and the second
    // loop makes them white in the AND mask.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (GetPixel(a, x, y) == 0) SetPixelV(b, x, y, 0);
    SelectObject(b, mono);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) SetPixelV(b, x, y, GetPixel(a, x, y) == 0 ? RGB(255, 255, 255) : 0);
    SelectObject(b, oldB);
    SelectObject(a, oldA);

    REFERENCEENTRY entry;
    entry.ok = ReadBits(working, 32, entry, entry.xorBits, false);
    SelectObject(a, maskCopy);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const COLORREF m = GetPixel(a, x, y);
            // Alpha goes straight into the bits already read, as SetPixelV can't set it; h - 1 - y
            // turns the row bottom-up. It is the mean of the mask's channels: 255, 128 and 1 give
            // 128. A mask pixel of 0, 0, 1 gives alpha 0 yet isn't transparent in the AND mask.
            entry.xorBits[(static_cast<size_t>(h - 1 - y) * w + x) * 4 + 3] =
                static_cast<unsigned char>((GetRValue(m) + GetGValue(m) + GetBValue(m)) / 3);
        }
    SelectObject(a, oldA);
    // The read stands before the && so that the AND bits are filled even when the colour read
    // failed.
    entry.ok = ReadBits(mono, 1, entry, entry.andBits, true) && entry.ok;
    DeleteDC(a);
    DeleteDC(b);
    DeleteObject(working);
    DeleteObject(maskCopy);
    DeleteObject(mono);
    return entry;
}
