// icon/sized_images.cpp
#include "icon/sized_images.h"

#include "icon/size_source.h"
#include "imaging/area_resample.h"
#include "imaging/bitmap_utils.h"
#include "imaging/image_limits.h"
#include "model/win32_holders.h"

namespace {

// Fits SizeSourceRow to the resampler's callback. One reused row buffer is enough, as the
// resampler sums each row before it asks for the next.
const uint32_t* ReadSourceRow(void* context, int row)
{
    return SizeSourceRow(*static_cast<SIZESOURCE*>(context), row);
}

// Each slot is reset after its bitmap is deleted, so the caller finds no dead handle and a second
// call would do no harm.
void DeleteImages(SIZEDIMAGE* images, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        if (images[i].image) DeleteObject(images[i].image);
        images[i] = SIZEDIMAGE();
    }
}

// The error is set last, because deleting the bitmaps may change the thread's last error.
BOOL Fail(SIZEDIMAGE* images, size_t count, DWORD error)
{
    DeleteImages(images, count);
    SetLastError(error);
    return FALSE;
}

// `length` scaled by side / longer, rounded, at least 1.
int FittedLength(int length, int side, int longer)
{
    // Adding half the divisor before dividing rounds to nearest: for a 48 x 32 image at side 16,
    // the height gives (2 * 32 * 16 + 48) / 96 = 11. A 1000 x 1 image would give 0 there, hence
    // the minimum of 1.
    const int64_t fitted = (2 * static_cast<int64_t>(length) * side + longer) / (2 * static_cast<int64_t>(longer));
    return fitted < 1 ? 1 : static_cast<int>(fitted);
}

// A hot spot coordinate of the source in the fitted picture: scaled, rounded
// half up, moved by the picture's place and kept inside the side.
int32_t ScaledHotspot(int32_t at, int length, int fitted, int place, int side)
{
    // With length 32 fitted to 11 and placed at 2, a hot spot at 10 gives (220 + 32) / 64 = 3,
    // then 5.
    const int64_t scaled = at <= 0 ? 0 : (2 * static_cast<int64_t>(at) * fitted + length) / (2 * static_cast<int64_t>(length));
    const int64_t moved = place + scaled;
    return static_cast<int32_t>(moved < 0 ? 0 : moved > side - 1 ? side - 1 : moved);
}

}  // namespace

BOOL MakeSizedImages(const ICONITEM& item, COLORREF customColor, const int* sides, size_t count, SIZEDIMAGE* images)
{
    if (count && (!sides || !images)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Emptied before the first step that can fail, so that Fail never deletes a handle left in the
    // caller's array.
    for (size_t i = 0; i < count; ++i) images[i] = SIZEDIMAGE();
    SIZESOURCE source;
    if (!OpenSizeSource(item, customColor, source)) return FALSE;
    const int width = source.width, height = source.height;
    const int longer = width > height ? width : height;
    // A picture that isn't square leaves margins that must be transparent, so it needs 32 bits
    // even when its own pixels are all opaque.
    const bool opaque = source.opaque && width == height;
    const int bitCount = opaque ? 24 : 32, bytesPerPixel = bitCount / 8;
    // All sides are checked before the first bitmap is made. Keeping a side within the longer one
    // also keeps the fitted picture no larger than the source, which the resampler demands of its
    // targets.
    for (size_t i = 0; i < count; ++i) {
        if (sides[i] < 1 || sides[i] > longer) return Fail(images, count, ERROR_INVALID_PARAMETER);
        if (DibRowBytes(sides[i], bitCount) * sides[i] > kMaxBitmapBytes)
            return Fail(images, count, ERROR_NOT_ENOUGH_MEMORY);
    }

    const uint64_t targetBytes = sizeof(AREATARGET) * static_cast<uint64_t>(count);
    ScopedHeapBlock block(static_cast<SIZE_T>(targetBytes ? targetBytes : 1));
    // The total is computed in 64 bits and tested before the block is used, since the cast to
    // SIZE_T could have cut it short in a 32-bit build.
    if (targetBytes > 0x10000000u || !block.block) return Fail(images, count, ERROR_NOT_ENOUGH_MEMORY);
    auto* targets = static_cast<AREATARGET*>(block.block);
    for (size_t i = 0; i < count; ++i) {
        const int side = sides[i];
        void* bits = nullptr;
        SetLastError(0);
        images[i].image = CreateBlankSection(nullptr, side, side, bitCount, &bits);
        if (!images[i].image || !bits) {
            const DWORD error = GetLastError();
            return Fail(images, count, error ? error : ERROR_NOT_ENOUGH_MEMORY);
        }
        images[i].side = side;
        images[i].mode = opaque ? MODE_OPAQUE : MODE_ALPHA;
        images[i].flags = side == 256 ? static_cast<uint32_t>(ITEM_EMBED_PNG) : 0u;

        // The fitted picture's place; the section's rows run from the bottom.
        const int fittedWidth = FittedLength(width, side, longer), fittedHeight = FittedLength(height, side, longer);
        const int left = (side - fittedWidth) / 2, top = (side - fittedHeight) / 2;
        // Of 5 spare rows, 2 go above and 3 below. The first row in memory is the bottom one, so
        // the offset into the bits counts from here, while the hot spot counts from the top.
        const int bottom = side - fittedHeight - top;
        images[i].hotspotX = ScaledHotspot(item.hotspotX, width, fittedWidth, left, side);
        images[i].hotspotY = ScaledHotspot(item.hotspotY, height, fittedHeight, top, side);
        const ptrdiff_t stride = static_cast<ptrdiff_t>(DibRowBytes(side, bitCount));
        // The target is only the fitted rectangle, but its stride is that of the whole section.
        // The margins are not written and stay as the blank section began.
        targets[i].pixels = static_cast<unsigned char*>(bits) + bottom * stride + left * bytesPerPixel;
        targets[i].stride = stride;
        targets[i].width = fittedWidth;
        targets[i].height = fittedHeight;
        targets[i].bytesPerPixel = bytesPerPixel;
    }
    // One pass over the source fills all the targets. The last error is read as an argument,
    // before Fail starts deleting.
    if (!ResampleAreaRows(ReadSourceRow, &source, width, height, targets, count))
        return Fail(images, count, GetLastError());
    SetLastError(0);
    return TRUE;
}
