// icon/ani_writer.cpp
#include "icon/ani_writer.h"

#include "icon/byte_writer.h"
#include "icon/icon_file.h"
#include "model/replace_file.h"

namespace {

// Builds an animated cursor as a list of byte spans, so pixel data needs no copy into one buffer.
// MakeAniFileParts first sizes each frame's cursor, because the RIFF and LIST lengths come before
// the frames they count, then lists the spans in file order. storage[0] holds everything up to the
// first frame, storage[1] the shared pad byte and storage[i + 2] the directory of frame i.
// WriteAniFile keeps storage alive until WriteFileReplacing has returned, since the spans point
// into it.
constexpr uint32_t kAnihSize = 36;
constexpr uint32_t kFramesAreIcons = 1;

void Id(BYTEWRITER& out, const char* id)
{
    for (int i = 0; i < 4; ++i) out.U8(static_cast<unsigned char>(id[i]));
}

}  // namespace

BOOL MakeAniFileParts(const std::vector<ANIFRAMEENTRIES>& frames, std::vector<std::vector<unsigned char>>& storage,
                      std::vector<BYTESPAN>& parts)
{
    if (frames.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const uint32_t count = static_cast<uint32_t>(frames.size());
    bool sameRate = true;
    for (const ANIFRAMEENTRIES& frame : frames) sameRate = sameRate && frame.jiffies == frames[0].jiffies;

    // Each frame's cursor file: its directory, then its entries; sized first.
    storage.assign(frames.size() + 2, std::vector<unsigned char>());
    uint64_t framesSize = 4;  // "fram"
    std::vector<uint64_t> cursorSizes(frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        if (!MakeIconDirectory(frames[i].entries, storage[i + 2], ICONFILE_CURSOR)) return FALSE;
        cursorSizes[i] = storage[i + 2].size();
        for (const BUILTENTRY& entry : frames[i].entries) cursorSizes[i] += entry.bytesInRes;
        // Each frame's chunk adds 8 bytes of id and length, and RIFF pads odd data to an even
        // length without counting the pad in the chunk's own length: a cursor of 4287 bytes adds 8
        // + 4287 + 1 = 4296.
        framesSize += 8 + cursorSizes[i] + (cursorSizes[i] & 1);
    }
    const uint64_t rateSize = sameRate ? 0 : 8 + 4ull * count;
    const uint64_t formSize = 4 + 8 + kAnihSize + rateSize + 8 + framesSize;
    // RIFF's own 8 bytes are not part of formSize but do count towards the file. The sums are
    // 64-bit, and every smaller length is part of this one, so the later casts to 32 bits lose
    // nothing.
    if (formSize + 8 > UINT32_MAX) {
        SetLastError(ERROR_FILE_TOO_LARGE);
        return FALSE;
    }

    BYTEWRITER head;
    Id(head, "RIFF");
    head.U32(static_cast<uint32_t>(formSize));
    Id(head, "ACON");
    Id(head, "anih");
    // Frames given as cursor files take their sizes and depths from their own
    // entries: the header's width, height, bit count and planes stay 0.
    head.U32(kAnihSize).U32(kAnihSize).U32(count).U32(count).U32(0).U32(0).U32(0).U32(0);
    head.U32(frames[0].jiffies).U32(kFramesAreIcons);
    if (!sameRate) {
        Id(head, "rate");
        head.U32(4 * count);
        for (const ANIFRAMEENTRIES& frame : frames) head.U32(frame.jiffies);
    }
    Id(head, "LIST");
    head.U32(static_cast<uint32_t>(framesSize));
    Id(head, "fram");
    storage[0].swap(head.bytes);
    storage[1].assign(1, 0);  // the pad after an odd-sized frame

    parts.clear();
    parts.push_back({storage[0].data(), storage[0].size()});
    for (size_t i = 0; i < frames.size(); ++i) {
        BYTEWRITER chunk;
        Id(chunk, "icon");
        chunk.U32(static_cast<uint32_t>(cursorSizes[i]));
        // The chunk's header goes in front of the directory it introduces.
        std::vector<unsigned char>& directory = storage[i + 2];
        // Done before any span of this directory is taken, as the insertion can move its bytes.
        // cursorSizes was measured earlier and so rightly leaves these 8 bytes out.
        directory.insert(directory.begin(), chunk.bytes.begin(), chunk.bytes.end());
        AppendIconFileParts(directory, frames[i].entries, parts);
        if (cursorSizes[i] & 1) parts.push_back({storage[1].data(), 1});
    }
    return TRUE;
}

BOOL WriteAniFile(LPCWSTR path, const std::vector<ANIFRAMEENTRIES>& frames)
{
    std::vector<std::vector<unsigned char>> storage;
    std::vector<BYTESPAN> parts;
    if (!MakeAniFileParts(frames, storage, parts)) return FALSE;
    return WriteFileReplacing(path, parts);
}
