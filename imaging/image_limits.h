// imaging/image_limits.h
#pragma once

#include <cstdint>

// The largest bitmap a reader makes. Files may claim any size; a bitmap past
// these is refused before anything is allocated for it. 16384 x 16384 at
// 32 bits is 1 GiB, more than a 32-bit process can hold beside its copies.
constexpr int32_t kMaxImageSide = 16384;
constexpr uint64_t kMaxBitmapBytes = 256ull * 1024 * 1024;

// What the PNG reader keeps of a file's ancillary chunks (libpng's own defaults).
constexpr uint32_t kMaxPngChunkCount = 1000;
constexpr uint32_t kMaxPngChunkBytes = 8 * 1024 * 1024;

// Bytes of one row of a DIB: padded to a multiple of 4.
constexpr uint64_t DibRowBytes(uint64_t width, uint64_t bits) { return (width * bits + 31) / 32 * 4; }
