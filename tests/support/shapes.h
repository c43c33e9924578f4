// tests/support/shapes.h - flat shapes whose coverage of any rectangle is
// known exactly, and masters drawn from them: the ground truth that
// resampled pictures are measured against.
#pragma once

#include <windows.h>

#include <cstdint>

// Two axis-aligned rectangles and a disc, apart from each other, in a
// master's pixel coordinates (x to the right, y down), with fractional edges.
struct SHAPES {
    double rect[2][4];  // left, top, right, bottom
    double cx, cy, r;   // the disc
    uint32_t color[3];  // blue, green, red of the two rectangles and the disc
};

// The shapes laid out on a master of width x height.
SHAPES ShapesFor(int width, int height);

// The area of each shape inside the rectangle [x0, x1) x [y0, y1).
void ShapeAreas(const SHAPES& shapes, double x0, double y0, double x1, double y1, double area[3]);

// A bottom-up 32-bit master: each pixel's alpha is the area its shape covers
// (rounded to 1/255), its colour the shape's; uncovered pixels hold
// `background` (blue, green, red, alpha), magenta with alpha 0 unless told.
HBITMAP MakeShapesMaster(const SHAPES& shapes, int width, int height, uint32_t background = 0x00FF00FFu);
