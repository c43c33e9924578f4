// imaging/preview.cpp
#include <cstring>

#include "imaging/bitmap_utils.h"

#include "imaging/image_limits.h"
#include "model/win32_holders.h"

namespace {

// The board's squares are 8 pixels in a preview of 90, and grow with it (a
// preview at a higher DPI), white at the top left.
int CheckerSquare(int width, int height)
{
    const int side = width < height ? width : height;
    // Adding 45, half the divisor, rounds to the nearest pixel: a shorter side of 90 gives 765 /
    // 90 = 8, one of 180 gives 1485 / 90 = 16.
    const int square = (side * 8 + 45) / 90;
    // The floor also keeps the square from being 0, by which FillCheckerboard would divide: a side
    // of 5 gives 85 / 90 = 0.
    return square > 8 ? square : 8;
}

void FillCheckerboard(unsigned char* bits, int width, int height)
{
    const ptrdiff_t stride = static_cast<ptrdiff_t>(DibRowBytes(width, 24));
    const int square = CheckerSquare(width, height);
    for (int row = 0; row < height; ++row) {
        // Rows are counted from the top but lie bottom-up in memory, so row 0 is the last one
        // stored.
        unsigned char* p = bits + (height - 1 - row) * stride;
        for (int x = 0; x < width; ++x, p += 3) {
            const unsigned char v = ((x / square + row / square) & 1) ? 136 : 255;
            p[0] = p[1] = p[2] = v;
        }
    }
}

}  // namespace

RECT PreviewImageRect(int imageWidth, int imageHeight, int width, int height)
{
    if (imageWidth <= 0 || imageHeight <= 0) return {0, 0, 0, 0};
    // In 64 bits: the products of two sides pass 2^31.
    long long w = width, h = height;
    // Cross-multiplying compares the two shapes without fractions. The side that limits the fit
    // keeps its full length and the other is rounded: 200 x 100 in 90 x 90 has 18000 > 9000, so h
    // = 9100 / 200 = 45 and top = 22.
    if (static_cast<long long>(imageWidth) * height > static_cast<long long>(imageHeight) * width)
        h = (static_cast<long long>(imageHeight) * width + imageWidth / 2) / imageWidth;
    else
        w = (static_cast<long long>(imageWidth) * height + imageHeight / 2) / imageHeight;
    // A very long, thin image would round to nothing: 1000 x 1 in 90 x 90 gives h = 590 / 1000 =
    // 0, raised here to 1.
    if (w < 1) w = 1;
    if (h < 1) h = 1;
    const int left = static_cast<int>((width - w) / 2), top = static_cast<int>((height - h) / 2);
    return {left, top, left + static_cast<int>(w), top + static_cast<int>(h)};
}

HBITMAP CreatePreview(HBITMAP image, int width, int height)
{
    BITMAP info = {};
    if (GetObjectType(image) != OBJ_BITMAP || !GetObjectW(image, sizeof info, &info)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    const RECT place = PreviewImageRect(info.bmWidth, info.bmHeight, width, height);
    const int placeWidth = place.right - place.left, placeHeight = place.bottom - place.top;
    // An image without width or height got the empty rectangle, and stops here before any bitmap
    // is made.
    if (placeWidth <= 0 || placeHeight <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const bool alpha = info.bmBitsPixel > 24;
    ScopedGdiObject<HBITMAP> scaled(alpha ? CreateScaled32(image, placeWidth, placeHeight)
                                          : CreateScaled24(image, placeWidth, placeHeight));
    if (!scaled.handle) return nullptr;
    void* bits = nullptr;
    ScopedGdiObject<HBITMAP> preview(CreateBlankSection(nullptr, width, height, 24, &bits));
    if (!preview.handle) return nullptr;
    // GDI may still hold batched drawing, which has to be finished before the code touches section
    // bits directly.
    GdiFlush();
    FillCheckerboard(static_cast<unsigned char*>(bits), width, height);

    BITMAP scaledInfo = {}, previewInfo = {};
    if (!GetObjectW(scaled.handle, sizeof scaledInfo, &scaledInfo) ||
        !GetObjectW(preview.handle, sizeof previewInfo, &previewInfo))
        return nullptr;
    // Blending needs the board already painted, since it shows through transparent pixels. Without
    // alpha the image simply covers its rectangle, and the board stays visible only around it.
    if (alpha) {
        BlendBitmapBits(&previewInfo, place.left, place.top, placeWidth, placeHeight, &scaledInfo, 0, 0);
    } else {
        // Both bottom-up: row r from the top lies at height - 1 - r.
        auto* to = static_cast<unsigned char*>(previewInfo.bmBits);
        const auto* from = static_cast<const unsigned char*>(scaledInfo.bmBits);
        // With height 90, top 22 and placeHeight 45, row 0 is copied from stored row 44 to stored
        // row 67. Each bitmap steps by its own bmWidthBytes, because their widths differ.
        for (int row = 0; row < placeHeight; ++row)
            std::memcpy(to + static_cast<ptrdiff_t>(height - 1 - (place.top + row)) * previewInfo.bmWidthBytes +
                            place.left * 3,
                        from + static_cast<ptrdiff_t>(placeHeight - 1 - row) * scaledInfo.bmWidthBytes,
                        static_cast<size_t>(placeWidth) * 3);
    }
    // Release hands the bitmap to the caller; the earlier returns leave it to the holder.
    return preview.Release();
}
