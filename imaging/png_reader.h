// imaging/png_reader.h
#pragma once

#include <windows.h>

#include <png.h>

#include <cstddef>

// How DecodePngBytes turns samples into pixels.
enum : DWORD {
    PNGREAD_FILE = 0,            // as LoadPngFile: display gamma 2.2, 24 bits without alpha
    PNGREAD_STORED_SAMPLES = 1,  // the samples as stored, no gamma; 16 bits rounded to 8
    PNGREAD_ALWAYS_ALPHA = 2,    // always 32 bits; alpha 255 where the file has none
};

// Decodes a PNG file held in memory into a new bottom-up DIB section: 24 bits
// (blue, green, red) or, when the file has alpha or tRNS (or PNGREAD_ALWAYS_ALPHA
// asks), 32 bits with straight alpha. By default samples are converted to a
// display gamma of 2.2. Never reads outside the `size` bytes. Null on any
// failure; the last error is then -IDS_ERR_TOOLARGE for an image larger than
// the program can hold, and not the reader's own otherwise.
HBITMAP DecodePngBytes(const unsigned char* bytes, size_t size, DWORD flags);

// Reads a PNG file whole and decodes it with PNGREAD_FILE. Null on any
// failure, with the last error as DecodePngBytes leaves it.
HBITMAP LoadPngFile(LPCWSTR path);

// libpng's read callback: takes the next bytes of the file held in memory.
void ReadPngData(png_structp png, png_bytep data, size_t length);
