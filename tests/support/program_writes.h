// tests/support/program_writes.h - what the tests of the program icon writer
// share with its fuzz driver: an icon of known pixels to write, and a check of
// a written program against the one it was written from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "icon/pe_resources.h"

// The colour (0xAARRGGBB, opaque) of pixel x, y (top row 0) of the icon's
// entry of `size` pixels.
uint32_t WrittenIconPixel(int size, int x, int y);

// An icon file of opaque 32-bit entries of 16, 24, 32 and 48 pixels in that
// order, each of WrittenIconPixel's colours.
std::vector<unsigned char> MakeWrittenIcon();

// What the written program must be: `group` (its first when none is named)
// holding the icon's entries in order, byte for byte as the icon holds them;
// every other resource (type, name, language, code page, bytes) as in the
// original; no icon left that only the old group named; the bytes after the
// image (`overlay` of them) the same. An empty text when it is so, else what
// is not.
std::string CheckWrittenProgram(const std::vector<unsigned char>& original, const std::vector<unsigned char>& written,
                                const std::vector<unsigned char>& icon, const RESOURCENAME& group, size_t overlay);
