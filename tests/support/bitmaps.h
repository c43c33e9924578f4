// tests/support/bitmaps.h - making and reading bitmaps in tests.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// A bottom-up DIB section; `colors` fills the colour table of depths up to 8.
HBITMAP MakeSection(int width, int height, int bits, const std::vector<RGBQUAD>& colors = {});

// The bytes of a DIB section's pixels, as stored.
unsigned char* SectionBits(HBITMAP bitmap);
int SectionStride(HBITMAP bitmap);

// Every pixel read as 32-bit blue, green, red, fourth byte, top row first.
std::vector<uint32_t> ReadPixels32(HBITMAP bitmap, int* width = nullptr, int* height = nullptr);

BITMAP BitmapInfo(HBITMAP bitmap);

// Copies the top left width x height of the source onto the destination, pixel
// for pixel; neither may be selected into a device context.
BOOL BltBitmap(HBITMAP destination, HBITMAP source, int width, int height);
// New bottom-up 24- or 32-bit sections holding the top left width x height of the source.
HBITMAP CreateCopy24(HBITMAP source, int width, int height);
HBITMAP CreateCopy32(HBITMAP source, int width, int height);
// A new DIB section of the source's own depth and pixels.
HBITMAP DuplicateBitmap(HBITMAP source);
// The same picture (of 16 bits or more) in a top-down section, whose rows lie
// the other way in memory; deletes `image`.
HBITMAP TopDown(HBITMAP image);

// Pixel (x, y), y counted from the top, of a 24- or 32-bit bottom-up section.
unsigned char* PixelAt(HBITMAP bitmap, int x, int y);

// A little-endian byte writer for making files in memory.
struct Bytes {
    std::vector<unsigned char> data;
    Bytes& u8(unsigned v) { data.push_back(static_cast<unsigned char>(v)); return *this; }
    Bytes& u16(unsigned v) { return u8(v & 0xFF).u8(v >> 8 & 0xFF); }
    Bytes& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    Bytes& fill(size_t n, unsigned char v) { data.insert(data.end(), n, v); return *this; }
};

// A BMP file: 14-byte file header, 40-byte info header, colour table, pixels.
std::vector<unsigned char> MakeBmp(int width, int height, int bits, uint32_t compression,
                                   const std::vector<uint32_t>& table, const std::vector<unsigned char>& pixels,
                                   uint32_t clrUsed = 0, uint32_t sizeImage = 0);

// A BMP file of the given depth whose pixels are a ramp (palettes are grey ramps).
std::vector<unsigned char> RampBmp(int width, int height, int bits);
// A PNG file written by the program's own encoder from a ramp bitmap of 24 or 32 bits.
std::vector<unsigned char> RampPng(int width, int height, int bits);
