// imaging/preview.cpp
#include "imaging/bitmap_utils.h"
#include "imaging/image_limits.h"
#include "model/win32_holders.h"

namespace {

void FillCheckerboard(unsigned char* bits, int width, int height)
{
    const ptrdiff_t stride = static_cast<ptrdiff_t>(DibRowBytes(width, 24));
    for (int row = 0; row < height; ++row) {
        unsigned char* p = bits + (height - 1 - row) * stride;
        for (int x = 0; x < width; ++x, p += 3) {
            const unsigned char v = ((x ^ row) & 8) ? 136 : 255;  // 8 x 8 squares, white at the top left
            p[0] = p[1] = p[2] = v;
        }
    }
}

}  // namespace

HBITMAP CreatePreview(HBITMAP image, int width, int height)
{
    BITMAP info = {};
    if (GetObjectType(image) != OBJ_BITMAP || !GetObjectW(image, sizeof info, &info)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (info.bmBitsPixel <= 24) return CreateScaled24(image, width, height);

    ScopedGdiObject<HBITMAP> scaled(CreateScaled32(image, width, height));
    if (!scaled.handle) return nullptr;
    void* bits = nullptr;
    ScopedGdiObject<HBITMAP> preview(CreateBlankSection(nullptr, width, height, 24, &bits));
    if (!preview.handle) return nullptr;
    FillCheckerboard(static_cast<unsigned char*>(bits), width, height);

    ScopedMemoryDC source(nullptr);
    ScopedMemoryDC destination(nullptr);
    if (source.dc && destination.dc) {
        ScopedSelectObject selectScaled(source.dc, scaled.handle);
        ScopedSelectObject selectPreview(destination.dc, preview.handle);
        BlendSelectedBitmaps(destination.dc, 0, 0, width, height, source.dc, 0, 0);
    }
    return preview.Release();
}
