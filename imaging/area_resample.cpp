// imaging/area_resample.cpp
//
// One pass over the source rows. Each row is premultiplied and summed from
// the left (per channel c * alpha, and alpha * 255); the integral of the row up
// to any fractional position is then one interpolation between two of these
// sums, so a target's horizontal averages cost two look-ups per output pixel
// whatever the source width, and every target is made from the same sums.
// The vertical direction weights each source row by its exact overlap with
// the one or two output rows it falls in.
//
// Everything is in integers, scaled so that no weight is fractional: along a
// row of n output pixels, positions count in 1/n source pixels; down m output
// rows, in 1/m source rows. A row's horizontal sum for one output pixel is
// then average * sourceWidth (at most 65025 * 65536, inside 32 bits, so the
// running sums may wrap: only their differences are used), and an output
// pixel's total is average * sourceWidth * sourceHeight in 64 bits.
#include "imaging/area_resample.h"

#include <cstring>

#include "model/win32_holders.h"

namespace {

// What a target needs besides its AREATARGET.
struct TARGETSTATE {
    const AREATARGET* target;
    uint32_t* bounds;  // per output column: 4 * index of the sum left of its right edge, then the two weights
    uint64_t* totals;  // per output column, 4 channels: the current output row's weighted sums
    int outRow;        // the output row being gathered
};

inline unsigned char RoundByte(double value)
{
    const int v = static_cast<int>(value + 0.5);
    return static_cast<unsigned char>(v > 255 ? 255 : v);
}

// Un-premultiplies an output pixel's totals into straight bytes.
inline void StorePixel(unsigned char* out, const uint64_t* total, double alphaScale, int bytesPerPixel)
{
    const double weight = static_cast<double>(total[3]);
    const double alpha = weight * alphaScale;
    if (alpha < 0.5) {
        std::memset(out, 0, bytesPerPixel);
        return;
    }
    const double scale = 255.0 / weight;
    out[0] = RoundByte(static_cast<double>(total[0]) * scale);
    out[1] = RoundByte(static_cast<double>(total[1]) * scale);
    out[2] = RoundByte(static_cast<double>(total[2]) * scale);
    if (bytesPerPixel == 4) out[3] = RoundByte(alpha);
}

// Running sums of one premultiplied row; sums[4 * x + c] covers pixels 0 to x - 1,
// and two entries past the end repeat the row's total.
void SumRow(const uint32_t* row, int width, uint32_t* sums)
{
    uint32_t b = 0, g = 0, r = 0, a = 0;
    sums[0] = sums[1] = sums[2] = sums[3] = 0;
    for (int x = 0; x < width; ++x) {
        const uint32_t pixel = row[x];
        const uint32_t alpha = pixel >> 24;
        b += (pixel & 0xFF) * alpha;
        g += (pixel >> 8 & 0xFF) * alpha;
        r += (pixel >> 16 & 0xFF) * alpha;
        a += alpha * 255;
        uint32_t* s = sums + 4 * (x + 1);
        s[0] = b, s[1] = g, s[2] = r, s[3] = a;
    }
    std::memcpy(sums + 4 * (width + 1), sums + 4 * width, 4 * sizeof *sums);
}

// Adds one source row, weighted `weight`, to the target's current output row.
void GatherRow(TARGETSTATE& state, const uint32_t* sums, uint32_t weight)
{
    const int n = state.target->width;
    const uint32_t* bound = state.bounds;
    uint64_t* total = state.totals;
    uint32_t left[4] = {0, 0, 0, 0};
    for (int i = 0; i < n; ++i, bound += 3, total += 4) {
        const uint32_t* s = sums + bound[0];
        for (int c = 0; c < 4; ++c) {
            const uint32_t right = bound[1] * s[c] + bound[2] * s[4 + c];
            total[c] += static_cast<uint64_t>(weight) * (right - left[c]);
            left[c] = right;
        }
    }
}

// Adds the part `finish` of a source row to the current output row, writes that
// row out, and starts the next with the part `carry`.
void FinishRow(TARGETSTATE& state, const uint32_t* sums, uint32_t finish, uint32_t carry, double alphaScale)
{
    const AREATARGET& target = *state.target;
    const int n = target.width, bytes = target.bytesPerPixel;
    unsigned char* out = static_cast<unsigned char*>(target.pixels) + state.outRow * target.stride;
    const uint32_t* bound = state.bounds;
    uint64_t* total = state.totals;
    uint32_t left[4] = {0, 0, 0, 0};
    for (int i = 0; i < n; ++i, bound += 3, total += 4, out += bytes) {
        const uint32_t* s = sums + bound[0];
        uint64_t done[4];
        for (int c = 0; c < 4; ++c) {
            const uint32_t right = bound[1] * s[c] + bound[2] * s[4 + c];
            const uint32_t part = right - left[c];
            left[c] = right;
            done[c] = total[c] + static_cast<uint64_t>(finish) * part;
            total[c] = static_cast<uint64_t>(carry) * part;
        }
        StorePixel(out, done, alphaScale, bytes);
    }
    ++state.outRow;
}

bool ValidTarget(const AREATARGET& t, int width, int height)
{
    if (!t.pixels || (t.bytesPerPixel != 3 && t.bytesPerPixel != 4)) return false;
    if (t.width <= 0 || t.height <= 0 || t.width > width || t.height > height) return false;
    const uint64_t rowBytes = static_cast<uint64_t>(t.width) * t.bytesPerPixel;
    const uint64_t step = static_cast<uint64_t>(t.stride < 0 ? -t.stride : t.stride);
    return t.height == 1 || step >= rowBytes;
}

struct BUFFERROWS {
    const unsigned char* first;
    ptrdiff_t stride;
};

const uint32_t* BufferRow(void* context, int row)
{
    const BUFFERROWS& rows = *static_cast<const BUFFERROWS*>(context);
    return reinterpret_cast<const uint32_t*>(rows.first + row * rows.stride);
}

}  // namespace

BOOL ResampleAreaRows(AREAROWPROC readRow, void* context, int width, int height, const AREATARGET* targets,
                      size_t count)
{
    if (!readRow || width <= 0 || height <= 0 || width > kMaxAreaSourceSide || height > kMaxAreaSourceSide ||
        (count && !targets)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // One block: the targets' states, their totals, the row's sums, their bounds.
    uint64_t states = sizeof(TARGETSTATE) * static_cast<uint64_t>(count);
    states = (states + 7) / 8 * 8;
    uint64_t totals = 0, bounds = 0;
    for (size_t k = 0; k < count; ++k) {
        if (!ValidTarget(targets[k], width, height)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        totals += 4ull * targets[k].width;
        bounds += 3ull * targets[k].width;
    }
    const uint64_t sums = 4ull * (width + 2);
    const uint64_t bytes = states + 8 * totals + 4 * (sums + bounds);
    if (bytes > 0x40000000ull) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    ScopedHeapBlock block(static_cast<SIZE_T>(bytes));
    if (!block.block) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    std::memset(block.block, 0, static_cast<size_t>(bytes));

    auto* state = static_cast<TARGETSTATE*>(block.block);
    auto* nextTotal = reinterpret_cast<uint64_t*>(block.bytes() + states);
    uint32_t* rowSums = reinterpret_cast<uint32_t*>(nextTotal + totals);
    uint32_t* nextBound = rowSums + sums;
    for (size_t k = 0; k < count; ++k) {
        const AREATARGET& t = targets[k];
        state[k] = {&t, nextBound, nextTotal, 0};
        // Output column i spans source positions i * width / n to (i + 1) * width / n.
        for (int i = 0; i < t.width; ++i, nextBound += 3) {
            const uint64_t edge = static_cast<uint64_t>(i + 1) * width;
            const uint32_t q = static_cast<uint32_t>(edge / t.width), r = static_cast<uint32_t>(edge % t.width);
            nextBound[0] = 4 * q;
            nextBound[1] = static_cast<uint32_t>(t.width) - r;
            nextBound[2] = r;
        }
        nextTotal += 4ull * t.width;
    }

    const double alphaScale = 1.0 / (static_cast<double>(width) * height * 255.0);
    for (int y = 0; y < height; ++y) {
        SumRow(readRow(context, y), width, rowSums);
        for (size_t k = 0; k < count; ++k) {
            TARGETSTATE& s = state[k];
            // Source row y spans [y * m, (y + 1) * m), output row j spans [j * height, (j + 1) * height).
            const uint64_t m = static_cast<uint64_t>(s.target->height);
            const uint64_t start = y * m, end = start + m, edge = static_cast<uint64_t>(s.outRow + 1) * height;
            if (end < edge)
                GatherRow(s, rowSums, static_cast<uint32_t>(m));
            else
                FinishRow(s, rowSums, static_cast<uint32_t>(edge - start), static_cast<uint32_t>(end - edge),
                          alphaScale);
        }
    }
    SetLastError(0);
    return TRUE;
}

BOOL ResampleArea(const void* pixels, ptrdiff_t stride, int width, int height, const AREATARGET* targets,
                  size_t count)
{
    if (!pixels) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    BUFFERROWS rows = {static_cast<const unsigned char*>(pixels), stride};
    return ResampleAreaRows(BufferRow, &rows, width, height, targets, count);
}
