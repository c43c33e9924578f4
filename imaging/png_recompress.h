// imaging/png_recompress.h - a PNG file's bytes written again, smaller, with
// the same pixels: for PNG data the program keeps as it was given.
#pragma once

#include <windows.h>

#include "model/byte_reader.h"
#include "model/data_stream.h"

// Encodes the PNG in `png` again as EncodePng writes one (the smallest of
// several filter strategies, libdeflate's strongest level, an sBIT chunk of 8
// bits) and appends the result to `smaller` when it is smaller than `png` and
// decodes to exactly the same samples; *changed then becomes true.
//
// Only 8-bit RGB and 8-bit RGBA files are written again, each as the same
// colour type. Every other file is kept as it is (TRUE, *changed false):
// 16-bit samples would lose their low bits, and grey or palette files would
// become RGB or RGBA, which an icon loader may draw differently. A file with a
// chunk that says how its samples look (gAMA, cHRM, sRGB, iCCP, cICP, mDCV,
// cLLI, a tRNS or an sBIT of other than 8 bits) or an animation (acTL) is kept
// as well. Other ancillary chunks (text, time, physical size) are not copied.
//
// FALSE, with `smaller` as it was, when libpng does not decode the bytes; the
// last error is then as DecodePngBytes leaves it. Throws std::bad_alloc when
// memory runs out.
BOOL RecompressPng(BYTESPAN png, DataStream& smaller, bool* changed);
