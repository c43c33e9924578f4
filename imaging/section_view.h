// imaging/section_view.h - a DIB section's pixels read in place, where their
// layout is already the one GetDIBits would give, instead of through GDI's
// conversion.
#pragma once

#include <windows.h>

#include <cstddef>

// A DIB section's rows, bottom row first: `bottom` is the bottom row and
// `stride` the step to the row above (negative for a top-down section).
struct SECTIONVIEW {
    const unsigned char* bottom;
    ptrdiff_t stride;
    int width, height, bitCount;
};

// True for a section of 16 (5-5-5), 24 or 32 (8-8-8) bits per pixel; GDI's
// pending drawing is flushed first. False for every other bitmap, which is
// then read through GetDIBits.
bool ViewSectionRows(HBITMAP bitmap, SECTIONVIEW* view);
