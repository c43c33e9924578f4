// imaging/bmp_reader.h
#pragma once

#include <windows.h>

#include <cstddef>

// Reads a BMP file into a new DIB section of the file's own depth, colour
// table and row order; the caller deletes it. Null on failure, with the last
// error -10010 for a file that is not a sound bitmap, else the system's error.
HBITMAP LoadBmpFile(LPCWSTR path);

// Reads a BMP file as the program adds bitmaps: the system's loader first, for
// a file whose blocks are all present (it reads past the end of a shorter
// one), then LoadBmpFile. Null on failure with LoadBmpFile's last error.
HBITMAP LoadBitmapFile(LPCWSTR path);

// True when a BMP file held in memory is sound enough to hand to any BMP
// loader: its headers, masks, colour table and pixel data lie inside the file,
// its size is one the program can hold, and an RLE stream stays inside the image.
bool BmpBlocksPresent(const unsigned char* file, size_t size);

// True when an RLE8 (bitsPerPixel 8) or RLE4 (4) stream writes only inside a
// width x height bitmap and reads only inside its `size` bytes.
bool RleStaysInside(const unsigned char* data, size_t size, int bitsPerPixel, long long width, long long height);
