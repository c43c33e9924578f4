// imaging/png_writer.h
#pragma once

#include <windows.h>

#include <png.h>

#include "model/data_stream.h"

// Appends the bitmap as an 8-bit RGB PNG (RGBA for 32-bit bitmaps, with the
// fourth byte as alpha) to the stream. The bitmap stays the caller's and must
// not be selected into a device context. False on failure; throws
// std::bad_alloc when the stream can't grow.
BOOL EncodePng(DataStream& stream, HBITMAP image);

// libpng's write callback: appends to the stream of EncodePng's output record.
void WritePngData(png_structp png, png_bytep data, size_t length);
