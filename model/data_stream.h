// model/data_stream.h
#pragma once

#include <cstdint>

// A growable byte block holding PNG bytes. The block always carries one NUL
// byte after the counted bytes, so `data` can be read as text as well.
struct DataStream {
    unsigned char* data;
    uint32_t size;

    DataStream();
    DataStream(const DataStream& source);
    DataStream& operator=(const DataStream& source);
    // Moves never allocate, so lists of items can be reordered without running
    // out of memory half way. A moved-from stream holds no block.
    DataStream(DataStream&& source) noexcept;
    DataStream& operator=(DataStream&& source) noexcept;
    ~DataStream();

    // Grows the block by exactly n bytes. Throws std::bad_alloc when it can't;
    // `data` is then null and the old bytes are gone.
    void Append(const void* bytes, uint32_t n);
};
