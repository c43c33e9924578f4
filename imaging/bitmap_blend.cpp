// imaging/bitmap_blend.cpp
#include "imaging/bitmap_utils.h"

#include "model/win32_holders.h"

// Blends a 32-bit picture over a 24-bit one by its alpha, working directly on the pixel memory.
// BlendSelectedBitmaps finds the bitmaps behind two device contexts and hands their descriptions
// to BlendBitmapBits, which clips the rectangle to both before touching a pixel. Positions count
// from the top, while the rows lie in memory bottom first.
void BlendBitmapBits(const BITMAP* destination, int x, int y, int width, int height, const BITMAP* source,
                     int sourceX, int sourceY)
{
    // The source start moves with the clipped edge: x = -3, width 10, sourceX 0 become x = 0,
    // width 7, sourceX 3.
    if (x < 0) {
        width += x;
        sourceX -= x;
        x = 0;
    }
    if (y < 0) {
        height += y;
        sourceY -= y;
        y = 0;
    }
    // These limits need the start positions already shifted above.
    if (width > source->bmWidth - sourceX) width = source->bmWidth - sourceX;
    if (width > destination->bmWidth - x) width = destination->bmWidth - x;
    if (height > source->bmHeight - sourceY) height = source->bmHeight - sourceY;
    if (height > destination->bmHeight - y) height = destination->bmHeight - y;
    if (width <= 0 || height <= 0 || sourceX < 0 || sourceY < 0) return;
    // Only the pixel layouts the blend is made for are touched.
    if (!destination->bmBits || !source->bmBits || destination->bmBitsPixel != 24 || source->bmBitsPixel != 32)
        return;

    auto* destinationBits = static_cast<unsigned char*>(destination->bmBits);
    auto* sourceBits = static_cast<const unsigned char*>(source->bmBits);
    for (int row = 0; row < height; ++row) {
        // The last row in memory is the top one: with height 100, y + row = 0 addresses row 99.
        unsigned char* d = destinationBits +
                           static_cast<ptrdiff_t>(destination->bmHeight - 1 - (y + row)) * destination->bmWidthBytes +
                           x * 3;
        const unsigned char* s = sourceBits +
                                 static_cast<ptrdiff_t>(source->bmHeight - 1 - (sourceY + row)) * source->bmWidthBytes +
                                 sourceX * 4;
        for (int column = 0; column < width; ++column, d += 3, s += 4) {
            // With d = 100, s = 200 and alpha 128, 100 * 128 >> 8 adds 50, giving 150. The result
            // stays between d and s, so the cast loses nothing.
            const int alpha = s[3];
            // Divides by 256 with an arithmetic shift: rounds towards minus infinity.
            for (int c = 0; c < 3; ++c) d[c] = static_cast<unsigned char>(d[c] + (((s[c] - d[c]) * alpha) >> 8));
        }
    }
}

void BlendSelectedBitmaps(HDC destination, int x, int y, int width, int height, HDC source, int sourceX,
                          int sourceY)
{
    BITMAP sourceInfo = {};
    GetObjectW(GetCurrentObject(source, OBJ_BITMAP), sizeof sourceInfo, &sourceInfo);

    // The destination's pixels are written while it is out of its device context.
    ScopedGdiObject<HBITMAP> placeholder(CreateBitmap(1, 1, 1, 1, nullptr));
    if (!placeholder.handle) return;
    HGDIOBJ target = SelectObject(destination, placeholder.handle);
    if (!target || target == HGDI_ERROR) return;
    BITMAP destinationInfo = {};
    // A bitmap that is not a DIB section reports null bmBits, and the blend then does nothing.
    GetObjectW(target, sizeof destinationInfo, &destinationInfo);
    BlendBitmapBits(&destinationInfo, x, y, width, height, &sourceInfo, sourceX, sourceY);
    // Must come before the placeholder's holder goes out of scope: GDI can't delete a bitmap that
    // is still selected.
    SelectObject(destination, target);
}
