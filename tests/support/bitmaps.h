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
