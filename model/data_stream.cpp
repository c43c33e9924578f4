// model/data_stream.cpp
#include "model/data_stream.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace {

// Resizes `stream.data` to `bytes` bytes. On failure the old block is freed
// (it is never used again) and std::bad_alloc is thrown.
void ResizeBlock(DataStream& stream, uint64_t bytes)
{
    // The counted size is 32 bits: a block that would not fit is refused
    // rather than wrapped around to a small one.
    void* block = bytes <= UINT32_MAX ? std::realloc(stream.data, static_cast<size_t>(bytes)) : nullptr;
    if (!block) {
        std::free(stream.data);
        stream.data = nullptr;
        stream.size = 0;
        throw std::bad_alloc();
    }
    stream.data = static_cast<unsigned char*>(block);
}

}  // namespace

DataStream::DataStream() : data(static_cast<unsigned char*>(std::malloc(1))), size(0)
{
    if (!data) throw std::bad_alloc();
    data[0] = 0;
}

DataStream::DataStream(const DataStream& source)
    : data(static_cast<unsigned char*>(std::malloc(static_cast<size_t>(source.size) + 1))), size(source.size)
{
    if (!data) throw std::bad_alloc();
    if (source.size) std::memcpy(data, source.data, source.size);
    data[size] = 0;
}

DataStream& DataStream::operator=(const DataStream& source)
{
    // realloc may move the block, which would leave a self-copy reading freed memory.
    if (this == &source) return *this;
    ResizeBlock(*this, static_cast<uint64_t>(source.size) + 1);
    if (source.size) std::memcpy(data, source.data, source.size);
    size = source.size;
    data[size] = 0;
    return *this;
}

DataStream::DataStream(DataStream&& source) noexcept : data(source.data), size(source.size)
{
    source.data = nullptr;
    source.size = 0;
}

DataStream& DataStream::operator=(DataStream&& source) noexcept
{
    std::swap(data, source.data);
    std::swap(size, source.size);
    return *this;
}

DataStream::~DataStream()
{
    if (data) std::free(data);
}

void DataStream::Append(const void* bytes, uint32_t n)
{
    ResizeBlock(*this, static_cast<uint64_t>(size) + n + 1);
    if (n) std::memcpy(data + size, bytes, n);
    size += n;
    data[size] = 0;
}
