// icon/icon_file.cpp
#include "icon/icon_file.h"

#include "icon/byte_writer.h"
#include "model/replace_file.h"

namespace {

constexpr uint32_t kHeaderSize = 6;
constexpr uint32_t kRecordSize = 16;
constexpr uint32_t kPngBitCount = 32;  // PNG entries are 32-bit RGBA

// A side as the directory's byte holds it: 0 stands for 256 and for anything
// larger, which the low 8 bits would pass off as a small image.
uint32_t DirectorySide(LONG side) { return side >= 256 ? 0 : static_cast<uint32_t>(side); }

}  // namespace

BOOL MakeIconDirectory(const std::vector<BUILTENTRY>& entries, std::vector<unsigned char>& directory,
                       ICONFILETYPE type)
{
    const uint64_t count = entries.size();
    uint64_t offset = kHeaderSize + kRecordSize * count;
    uint64_t end = offset;
    for (const BUILTENTRY& entry : entries) end += entry.bytesInRes;
    // Counts are 16 bits and offsets 32 bits in the file: what does not fit is
    // refused, never wrapped into a file that reads as something else.
    if (count > UINT16_MAX || end > UINT32_MAX) {
        SetLastError(ERROR_FILE_TOO_LARGE);
        return FALSE;
    }

    const bool cursor = type == ICONFILE_CURSOR;
    BYTEWRITER out;
    out.U16(0).U16(type).U16(static_cast<uint32_t>(count));
    for (const BUILTENTRY& entry : entries) {
        if (entry.kept) {
            const ENTRYRECORD& r = entry.keptRecord;
            out.U8(r.width).U8(r.height).U8(r.colorCount).U8(r.reserved);
        } else {
            out.U8(DirectorySide(entry.bitmap.bmWidth)).U8(DirectorySide(entry.bitmap.bmHeight));
            out.U8(entry.colorCount & 0xFF).U8(0);
        }
        if (cursor)
            out.U16(entry.hotspotX).U16(entry.hotspotY);
        else if (entry.kept)
            out.U16(entry.keptRecord.planes).U16(entry.keptRecord.bitCount);
        else
            out.U16(1).U16(IsPngEntry(entry) ? kPngBitCount : entry.header.biBitCount);
        out.U32(entry.bytesInRes).U32(static_cast<uint32_t>(offset));
        offset += entry.bytesInRes;
    }
    directory.swap(out.bytes);
    return TRUE;
}

void AppendIconFileParts(const std::vector<unsigned char>& directory, const std::vector<BUILTENTRY>& entries,
                         std::vector<BYTESPAN>& parts)
{
    parts.push_back({directory.data(), directory.size()});
    for (const BUILTENTRY& entry : entries) {
        if (entry.kept) {
            parts.push_back({entry.keptData.data, entry.keptData.size});
        } else if (IsPngEntry(entry)) {
            parts.push_back({entry.pngData.data, entry.pngData.size});
        } else {
            parts.push_back({reinterpret_cast<const unsigned char*>(&entry.header), entry.headerSize});
            parts.push_back({entry.xorBits, entry.xorSize});
            parts.push_back({entry.andBits, entry.andSize});
        }
    }
}

BOOL WriteIconFile(LPCWSTR path, const std::vector<BUILTENTRY>& entries, ICONFILETYPE type)
{
    std::vector<unsigned char> directory;
    if (!MakeIconDirectory(entries, directory, type)) return FALSE;
    std::vector<BYTESPAN> parts;
    AppendIconFileParts(directory, entries, parts);
    return WriteFileReplacing(path, parts);
}
