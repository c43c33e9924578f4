// imaging/png_writer.h - bitmaps and 8-bit samples written as PNG files at
// their smallest: libpng writes the chunks, png_compress makes the image data.
#pragma once

#include <windows.h>

#include <png.h>

#include "imaging/png_compress.h"
#include "model/data_stream.h"

// Appends the bitmap as an 8-bit RGB PNG (RGBA for 32-bit bitmaps, with the
// fourth byte as alpha, the colour of fully transparent pixels kept) to the
// stream, with an sBIT chunk of 8 bits per channel. The bitmap stays the
// caller's and must not be selected into a device context. False on failure,
// with the stream as it was; throws std::bad_alloc when memory runs out.
BOOL EncodePng(DataStream& stream, HBITMAP image);

// Appends RGB or RGBA samples (3 or 4 channels) as an 8-bit PNG to the stream,
// as EncodePng does for a bitmap. False when libpng refuses them.
BOOL EncodePngSamples(DataStream& stream, const PNGPIXELS& pixels);

// libpng's write callback: appends to the stream of EncodePng's output record.
void WritePngData(png_structp png, png_bytep data, size_t length);
