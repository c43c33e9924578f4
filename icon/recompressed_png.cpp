// icon/recompressed_png.cpp - kept PNG bytes written anew, smaller.
#include <utility>

#include "icon/entry_builders.h"
#include "imaging/png_header.h"
#include "imaging/png_recompress.h"

void RecompressKeptPng(BUILTENTRY& entry)
{
    DataStream& bytes = entry.kept ? entry.keptData : entry.pngData;
    if (!HasPngSignature(bytes.data, bytes.size)) return;
    DataStream smaller;
    bool changed = false;
    // Same colour type and samples: the record's size and depth still hold.
    if (!RecompressPng({bytes.data, bytes.size}, smaller, &changed) || !changed) return;
    bytes = std::move(smaller);
    entry.bytesInRes = bytes.size;
    SetLastError(0);
}
