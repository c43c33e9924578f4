// imaging/png_reader.h
#pragma once

#include <windows.h>

#include <png.h>

// Reads a PNG file into a new bottom-up DIB section: 24 bits (blue, green,
// red) or, when the file has alpha or tRNS, 32 bits with straight alpha.
// Samples are converted to a display gamma of 2.2. Null on any failure; no
// last-error value of its own.
HBITMAP LoadPngFile(LPCWSTR path);

// libpng's read callback: takes the next bytes of the file held in memory.
void ReadPngData(png_structp png, png_bytep data, size_t length);
