// tests/support/shapes.cpp
#include "support/shapes.h"

#include <algorithm>
#include <cmath>

#include "support/bitmaps.h"

namespace {

double Overlap(double a0, double a1, double b0, double b1) { return std::max(0.0, std::min(a1, b1) - std::max(a0, b0)); }

// Area of the disc of radius r about 0 where X <= x and Y <= y, from the
// integral of the half chord h(X) = sqrt(r^2 - X^2).
double DiscQuadrant(double x, double y, double r)
{
    if (x <= -r || y <= -r) return 0;
    x = std::min(x, r);
    y = std::min(y, r);
    auto integral = [r](double a, double b) {  // of h from a to b
        auto g = [r](double t) { return 0.5 * (t * std::sqrt(std::max(0.0, r * r - t * t)) + r * r * std::asin(t / r)); };
        return g(b) - g(a);
    };
    // Where |X| <= s the line Y = y cuts the chord; elsewhere the whole chord
    // lies below y (y >= 0) or none of it does.
    const double s = std::sqrt(std::max(0.0, r * r - y * y));
    double area = 0;
    if (y >= 0 && std::min(x, -s) > -r) area += 2 * integral(-r, std::min(x, -s));
    if (std::min(x, s) > -s) area += y * (std::min(x, s) + s) + integral(-s, std::min(x, s));
    if (y >= 0 && x > s) area += 2 * integral(s, x);
    return area;
}

double DiscArea(const SHAPES& s, double x0, double y0, double x1, double y1)
{
    x0 -= s.cx, x1 -= s.cx, y0 -= s.cy, y1 -= s.cy;
    return DiscQuadrant(x1, y1, s.r) - DiscQuadrant(x0, y1, s.r) - DiscQuadrant(x1, y0, s.r) +
           DiscQuadrant(x0, y0, s.r);
}

}  // namespace

SHAPES ShapesFor(int width, int height)
{
    const double w = width, h = height, m = std::min(w, h);
    return {{{0.103 * w, 0.117 * h, 0.4471 * w, 0.3913 * h}, {0.5517 * w, 0.1209 * h, 0.9307 * w, 0.1803 * h}},
            0.5003 * w,
            0.6817 * h,
            0.2011 * m,
            {0xC8281E, 0x145ADC, 0x1EA03C}};
}

void ShapeAreas(const SHAPES& s, double x0, double y0, double x1, double y1, double area[3])
{
    for (int k = 0; k < 2; ++k)
        area[k] = Overlap(x0, x1, s.rect[k][0], s.rect[k][2]) * Overlap(y0, y1, s.rect[k][1], s.rect[k][3]);
    area[2] = 0;
    const double nx = std::max(x0, std::min(s.cx, x1)), ny = std::max(y0, std::min(s.cy, y1));
    if (std::hypot(nx - s.cx, ny - s.cy) >= s.r) return;  // nothing of the disc
    const double fx = std::max(std::fabs(x0 - s.cx), std::fabs(x1 - s.cx));
    const double fy = std::max(std::fabs(y0 - s.cy), std::fabs(y1 - s.cy));
    area[2] = std::hypot(fx, fy) <= s.r ? (x1 - x0) * (y1 - y0) : DiscArea(s, x0, y0, x1, y1);
}

HBITMAP MakeShapesMaster(const SHAPES& s, int width, int height, uint32_t background)
{
    HBITMAP master = MakeSection(width, height, 32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(PixelAt(master, 0, y));
        for (int x = 0; x < width; ++x) {
            double area[3];
            ShapeAreas(s, x, y, x + 1, y + 1, area);
            uint32_t pixel = background;
            for (int k = 0; k < 3; ++k)
                if (area[k] > 0) pixel = s.color[k] | static_cast<uint32_t>(std::lround(255 * area[k])) << 24;
            row[x] = pixel;
        }
    }
    return master;
}
