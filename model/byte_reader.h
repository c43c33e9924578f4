// model/byte_reader.h - little-endian fields of untrusted bytes (and PNG's
// big-endian ones): every field of a file the program reads goes through
// these, and a field is read only where it lies wholly inside the bytes.
#pragma once

#include <cstddef>
#include <cstdint>

// Bytes held elsewhere, with their count.
struct BYTESPAN {
    const unsigned char* bytes;
    size_t size;
};

// Whether `length` bytes from `offset` lie inside `size` bytes; never overflows.
inline bool SpanHolds(size_t size, uint64_t offset, uint64_t length)
{
    return offset <= size && length <= size - offset;
}

// The fields at p, for bytes already known to be there.
inline uint16_t GetU16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t GetU32(const unsigned char* p)
{
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}
inline uint64_t GetU64(const unsigned char* p) { return GetU32(p) | static_cast<uint64_t>(GetU32(p + 4)) << 32; }
// PNG stores its fields most significant byte first.
inline uint32_t GetBigU32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

// The field at `offset`: false, with *value left as it was, when it does not fit.
inline bool ReadU16(BYTESPAN span, uint64_t offset, uint16_t* value)
{
    if (!SpanHolds(span.size, offset, 2)) return false;
    *value = GetU16(span.bytes + offset);
    return true;
}
inline bool ReadU32(BYTESPAN span, uint64_t offset, uint32_t* value)
{
    if (!SpanHolds(span.size, offset, 4)) return false;
    *value = GetU32(span.bytes + offset);
    return true;
}
inline bool ReadU64(BYTESPAN span, uint64_t offset, uint64_t* value)
{
    if (!SpanHolds(span.size, offset, 8)) return false;
    *value = GetU64(span.bytes + offset);
    return true;
}
