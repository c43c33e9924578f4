// imaging/png_reader.h
#pragma once

#include <windows.h>

#include <png.h>

// Reads a PNG file into a new bottom-up DIB section: 24 bits (blue, green,
// red) or, when the file has alpha or tRNS, 32 bits with straight alpha.
// Samples are converted to a display gamma of 2.2. Null on any failure; the
// last error is then -IDS_ERR_TOOLARGE for an image larger than the program
// can hold, and not the reader's own otherwise.
HBITMAP LoadPngFile(LPCSTR path);

// libpng's read callback: takes the next bytes of the file held in memory.
void ReadPngData(png_structp png, png_bytep data, size_t length);
