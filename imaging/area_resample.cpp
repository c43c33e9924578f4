// imaging/area_resample.cpp
//
// One pass over the source rows, whatever the number of targets. Each row is
// premultiplied (per channel c * alpha, and alpha * 255) and summed from the
// left; these sums, added up down the rows, make a summed-area table, kept
// only at the columns where some target has a pixel edge. The integral of the
// source over [0, X) x [0, Y), for any fractional X and Y, is then an
// interpolation between four sums of the table and the current row, and each
// output pixel is the difference of the integrals at its four corners: the
// exact area average.
//
// Everything is in integers, scaled so that no weight is fractional: across a
// target of n columns, positions count in 1/n source pixels; down m rows, in
// 1/m source rows. An output pixel's total is then average * width * height,
// at most 65025 * 2^32, inside 64 bits; the corner integrals themselves may
// pass 64 bits and wrap, as only their differences are used. A row's running
// sums stay below 65025 * 65536 and so fit 32 bits.
#include "imaging/area_resample.h"

#include <cstring>

#include "model/win32_holders.h"

namespace {

// A target's column edge: at source x = q + r / n, between the table's columns q and q + 1.
struct COLUMNEDGE {
    uint32_t left, right;              // the table's compact indexes of columns q and q + 1 (q again when r is 0)
    uint32_t leftWeight, rightWeight;  // n - r and r
};

// What a target needs besides its AREATARGET.
struct TARGETSTATE {
    const AREATARGET* target;
    COLUMNEDGE* edges;  // n + 1, left to right
    uint64_t* above;    // 4 per column edge: the corner integrals along the last row edge
    uint64_t* below;    // the same along the row edge being made
    int nextEdge;       // row edge j lies at source y = j * height / m; edge 0 is all 0
};

// Rounds numerator / denominator to the nearest whole number, halves up. In
// integers: floating point rounds a half differently on the x87 unit of 32-bit
// builds than on SSE.
inline uint64_t RoundedQuotient(uint64_t numerator, uint64_t denominator)
{
    return (numerator + denominator / 2) / denominator;
}

inline unsigned char ClampByte(uint64_t v) { return static_cast<unsigned char>(v > 255 ? 255 : v); }

// Un-premultiplies an output pixel's totals into straight bytes; `area` is the
// weight of a whole opaque pixel's alpha total (source width x height x 255).
inline void StorePixel(unsigned char* out, const uint64_t* total, uint64_t area, int bytesPerPixel)
{
    const uint64_t weight = total[3];
    const uint64_t alpha = RoundedQuotient(weight, area);
    if (alpha == 0) {
        std::memset(out, 0, bytesPerPixel);
        return;
    }
    // Colour totals are below 2^48: times 255 they stay inside 64 bits.
    out[0] = ClampByte(RoundedQuotient(total[0] * 255, weight));
    out[1] = ClampByte(RoundedQuotient(total[1] * 255, weight));
    out[2] = ClampByte(RoundedQuotient(total[2] * 255, weight));
    if (bytesPerPixel == 4) out[3] = ClampByte(alpha);
}

// The running sums of one premultiplied row at the kept columns: 4 per column
// at x, over pixels 0 to x - 1 (x may be width + 1, which repeats width).
void SumRow(const uint32_t* row, int width, const uint32_t* column, uint32_t kept, uint32_t* sums)
{
    uint32_t b = 0, g = 0, r = 0, a = 0;
    int x = 0;
    for (uint32_t c = 0; c < kept; ++c, sums += 4) {
        const int end = column[c] < static_cast<uint32_t>(width) ? static_cast<int>(column[c]) : width;
        for (; x < end; ++x) {
            const uint32_t pixel = row[x];
            const uint32_t alpha = pixel >> 24;
            if (!alpha) continue;  // icons are mostly transparent or opaque, in runs
            b += (pixel & 0xFF) * alpha;
            g += (pixel >> 8 & 0xFF) * alpha;
            r += (pixel >> 16 & 0xFF) * alpha;
            a += alpha * 255;
        }
        sums[0] = b, sums[1] = g, sums[2] = r, sums[3] = a;
    }
}

// The table after the rows above, and the current row's sums, at the kept columns.
struct TABLE {
    const uint64_t* columns;  // 4 per kept column: the sums of the rows above
    const uint32_t* rowSums;  // 4 per kept column: the current row's
};

// Makes the target's next row edge, at y + fraction / m, and from it and the
// edge above writes output row nextEdge - 1.
void MakeRowEdge(TARGETSTATE& state, const TABLE& table, uint32_t fraction, uint64_t area)
{
    const AREATARGET& target = *state.target;
    const int n = target.width, bytes = target.bytesPerPixel;
    const uint64_t m = static_cast<uint64_t>(target.height);
    uint64_t* below = state.below;
    for (int i = 0; i <= n; ++i, below += 4) {
        const COLUMNEDGE& e = state.edges[i];
        const uint64_t* left = table.columns + 4 * e.left;
        const uint64_t* right = table.columns + 4 * e.right;
        const uint32_t* leftRow = table.rowSums + 4 * e.left;
        const uint32_t* rightRow = table.rowSums + 4 * e.right;
        // m times the integral down to the edge, at columns q and q + 1; then across to x.
        // Edges on whole rows and columns, as in every whole-number ratio, need fewer terms.
        if (fraction)
            for (int c = 0; c < 4; ++c) {
                const uint64_t atLeft = m * left[c] + static_cast<uint64_t>(fraction) * leftRow[c];
                const uint64_t atRight = m * right[c] + static_cast<uint64_t>(fraction) * rightRow[c];
                below[c] = e.leftWeight * atLeft + e.rightWeight * atRight;
            }
        else if (e.rightWeight)
            for (int c = 0; c < 4; ++c) below[c] = m * (e.leftWeight * left[c] + e.rightWeight * right[c]);
        else
            for (int c = 0; c < 4; ++c) below[c] = m * e.leftWeight * left[c];
    }
    unsigned char* out = static_cast<unsigned char*>(target.pixels) + (state.nextEdge - 1) * target.stride;
    const uint64_t* top = state.above;
    below = state.below;
    for (int i = 0; i < n; ++i, top += 4, below += 4, out += bytes) {
        uint64_t total[4];
        for (int c = 0; c < 4; ++c) total[c] = below[4 + c] - below[c] - top[4 + c] + top[c];
        StorePixel(out, total, area, bytes);
    }
    uint64_t* swap = state.above;
    state.above = state.below;
    state.below = swap;
    ++state.nextEdge;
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
    uint64_t edgeCount = 0;
    for (size_t k = 0; k < count; ++k) {
        if (!ValidTarget(targets[k], width, height)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        edgeCount += static_cast<uint64_t>(targets[k].width) + 1;
    }
    // One block: the targets' states, the table (at most every x from 0 to
    // width + 1 is kept), the edge rows, then the 32-bit parts: the row's
    // sums, the compact index of each x, the x of each kept column, the
    // column edges.
    const uint64_t xs = static_cast<uint64_t>(width) + 2;
    const uint64_t states = (sizeof(TARGETSTATE) * static_cast<uint64_t>(count) + 7) / 8 * 8;
    const uint64_t bytes = states + 8 * (4 * xs + 8 * edgeCount) + 4 * (4 * xs + 2 * xs + 4 * edgeCount);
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
    auto* columns = reinterpret_cast<uint64_t*>(block.bytes() + states);
    uint64_t* nextRow = columns + 4 * xs;
    auto* rowSums = reinterpret_cast<uint32_t*>(nextRow + 8 * edgeCount);
    uint32_t* compact = rowSums + 4 * xs;  // per x: its kept column's index + 1, or 0
    uint32_t* column = compact + xs;
    auto* nextEdge = reinterpret_cast<COLUMNEDGE*>(column + xs);

    // Column edge i of a target of n columns lies at x = i * width / n.
    for (size_t k = 0; k < count; ++k) {
        const uint64_t n = static_cast<uint64_t>(targets[k].width);
        for (uint64_t i = 0; i <= n; ++i) {
            const uint64_t q = i * width / n;
            compact[q] = 1;
            if (i * width % n) compact[q + 1] = 1;
        }
    }
    uint32_t kept = 0;
    for (uint32_t x = 0; x < xs; ++x)
        if (compact[x]) column[kept] = x, compact[x] = ++kept;
    for (size_t k = 0; k < count; ++k) {
        const AREATARGET& t = targets[k];
        const uint64_t n = static_cast<uint64_t>(t.width);
        state[k] = {&t, nextEdge, nextRow, nextRow + 4 * (n + 1), 1};
        for (uint64_t i = 0; i <= n; ++i, ++nextEdge) {
            const uint64_t q = i * width / n, r = i * width % n;
            // An edge on a whole column needs no second one.
            const uint32_t left = compact[q] - 1, right = r ? compact[q + 1] - 1 : left;
            *nextEdge = {left, right, static_cast<uint32_t>(n - r), static_cast<uint32_t>(r)};
        }
        nextRow += 8 * (n + 1);
    }

    const uint64_t area = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 255;
    const TABLE table = {columns, rowSums};
    for (int y = 0; y <= height; ++y) {
        if (y < height) {
            const uint32_t* row = readRow(context, y);
            if (!row) {
                if (GetLastError() == 0) SetLastError(ERROR_INVALID_DATA);
                return FALSE;
            }
            SumRow(row, width, column, kept, rowSums);
        }
        // Row edges that fall in this row, before the row joins the table.
        for (size_t k = 0; k < count; ++k) {
            TARGETSTATE& s = state[k];
            const uint64_t m = static_cast<uint64_t>(s.target->height);
            if (s.nextEdge > s.target->height) continue;
            const uint64_t edge = static_cast<uint64_t>(s.nextEdge) * height;
            if (edge / m == static_cast<uint64_t>(y)) MakeRowEdge(s, table, static_cast<uint32_t>(edge % m), area);
        }
        if (y == height) break;
        for (uint32_t i = 0; i < 4 * kept; ++i) columns[i] += rowSums[i];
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
