// imaging/bmp_reader.h
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "imaging/image_limits.h"

// The largest BMP file read: headers, masks and a full colour table beside the
// largest pixel data.
constexpr uint64_t kMaxBmpFileBytes = kMaxBitmapBytes + 65536;

// Decodes a BMP file held in memory into a new DIB section of the file's own
// depth, colour table and row order, as the system's bitmap loader makes it;
// never reads outside the `size` bytes. Null on failure, with the last error
// -IDS_ERR_TOOLARGE for a sound image larger than the program holds, -10010
// for one that is not a sound bitmap, else the system's error.
HBITMAP DecodeBmpBytes(const unsigned char* file, size_t size);

// Reads a BMP file whole, once, and decodes it with DecodeBmpBytes. Null on
// failure with its last error; a file larger than kMaxBmpFileBytes is too large.
HBITMAP LoadBitmapFile(LPCWSTR path);

// True when a BMP file held in memory is sound enough to hand to any BMP
// loader: its headers, masks, colour table and pixel data lie inside the file,
// its size is one the program can hold, and an RLE stream stays inside the image.
bool BmpBlocksPresent(const unsigned char* file, size_t size);

// True when an RLE8 (bitsPerPixel 8) or RLE4 (4) stream writes only inside a
// width x height bitmap and reads only inside its `size` bytes.
bool RleStaysInside(const unsigned char* data, size_t size, int bitsPerPixel, long long width, long long height);
