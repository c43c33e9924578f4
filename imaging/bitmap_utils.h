// imaging/bitmap_utils.h - copying, scaling, blending and previewing bitmaps.
// Every bitmap returned is new and belongs to the caller (DeleteObject); no
// function deletes or keeps a bitmap it is given.
#pragma once

#include <windows.h>

int GetColorTableCount(const BITMAPINFOHEADER* header);

// The header of an uncompressed width x height DIB of `bitCount` bits per
// pixel (bottom-up for a positive height); every other field is 0.
BITMAPINFOHEADER MakeInfoHeader(int width, int height, int bitCount);

// Draws the whole source over width x height of the destination; neither may
// be selected into a device context.
BOOL StretchBitmap(HBITMAP destination, HBITMAP source, int width, int height, int stretchMode);

HBITMAP CreateScaled24(HBITMAP source, int width, int height);
HBITMAP CreateScaled32(HBITMAP source, int width, int height);

// Blends a 32-bit bottom-up DIB by its alpha over a 24-bit bottom-up DIB.
void BlendBitmapBits(const BITMAP* destination, int x, int y, int width, int height, const BITMAP* source,
                     int sourceX, int sourceY);
void BlendSelectedBitmaps(HDC destination, int x, int y, int width, int height, HDC source, int sourceX,
                          int sourceY);

// A 24-bit picture of width x height showing the image with its aspect ratio
// kept, centred, over a white and grey checkerboard (32-bit images blended by
// their alpha).
HBITMAP CreatePreview(HBITMAP image, int width, int height);

// Where CreatePreview places an image of imageWidth x imageHeight in its
// picture of width x height: the largest rectangle of the image's aspect
// ratio, at least 1 x 1, centred.
RECT PreviewImageRect(int imageWidth, int imageHeight, int width, int height);

// A new zero-filled bottom-up DIB section of 24 or 32 bits; `bits` receives its pixels.
HBITMAP CreateBlankSection(HDC dc, int width, int height, int bitCount, void** bits);
