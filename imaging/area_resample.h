// imaging/area_resample.h - shrinking a 32-bit picture to one or more smaller
// sizes at once. Every output pixel is the average of the source area it
// covers, with exact fractional coverage at its borders, taken over
// premultiplied alpha in the stored (sRGB) values and rounded to nearest; the
// colour of fully transparent pixels never reaches the result.
//
// Pixels are 32 bits, blue, green, red, alpha in memory (a 32-bit DIB's
// order), with straight alpha. Row 0 of the source becomes row 0 of every
// target, so both may be bottom-up or both top-down.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

// One picture to make: `pixels` is its row 0 and `stride` the bytes from a row
// to the next (negative for the other order). 4 bytes per pixel receive blue,
// green, red and straight alpha; 3 receive blue, green and red alone (for an
// opaque source). Fully transparent results are 0 in every byte.
struct AREATARGET {
    void* pixels;
    ptrdiff_t stride;
    int width, height;
    int bytesPerPixel;
};

// The largest source side: the sums of a row stay exact in 32 bits up to here.
constexpr int kMaxAreaSourceSide = 65536;

// Asks for source row `row`, 0 first and each once, in order; the row stays
// valid until the next call. A procedure that can't give it returns null with
// the last error set, and the resampling stops there (targets half written).
using AREAROWPROC = const uint32_t* (*)(void* context, int row);

// Makes every target from one pass over the source. FALSE with
// ERROR_INVALID_PARAMETER when the source is empty or too large, or a target
// is empty or wider or taller than the source (nothing is enlarged); with
// ERROR_NOT_ENOUGH_MEMORY when its work rows can't be had. Targets are
// written only once everything was checked and allocated.
BOOL ResampleAreaRows(AREAROWPROC readRow, void* context, int width, int height, const AREATARGET* targets,
                      size_t count);

// The same from a picture in memory: `pixels` is its row 0, `stride` as above.
BOOL ResampleArea(const void* pixels, ptrdiff_t stride, int width, int height, const AREATARGET* targets,
                  size_t count);
