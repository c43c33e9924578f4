// icon/ani_reader.cpp - every chunk's size is checked against the bytes that
// hold it before anything inside it is read.
#include "icon/ani_reader.h"

#include <cstring>
#include <new>

#include "icon/entry_decoder.h"
#include "icon/icon_reader.h"
#include "model/byte_reader.h"
#include "model/message_ids.h"

namespace {

constexpr uint32_t kAnihSize = 36;
constexpr uint32_t kFramesAreIcons = 1;  // anih flags
constexpr uint32_t kHasSequence = 2;

bool IsId(const unsigned char* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

// A chunk: its id and its data, lying inside the bytes it was found in.
struct CHUNK {
    const unsigned char* id;
    BYTESPAN data;
};

// The chunks of `span` in order; false when one runs past its end. A chunk's
// data is padded to an even length; the pad of the last one may be missing.
bool ListChunks(BYTESPAN span, std::vector<CHUNK>& chunks)
{
    uint64_t at = 0;
    while (at < span.size) {
        uint32_t length = 0;
        if (!SpanHolds(span.size, at, 8) || !ReadU32(span, at + 4, &length)) return false;
        if (!SpanHolds(span.size, at + 8, length)) return false;
        chunks.push_back({span.bytes + at, {span.bytes + at + 8, length}});
        at += 8 + static_cast<uint64_t>(length) + (length & 1);
    }
    return true;
}

struct ANIPARTS {
    BYTESPAN header = {nullptr, 0}, rates = {nullptr, 0}, sequence = {nullptr, 0};
    std::vector<BYTESPAN> icons;
};

bool FindParts(BYTESPAN file, ANIPARTS& parts)
{
    uint32_t formLength = 0;
    if (!ReadU32(file, 4, &formLength) || formLength < 4 || !SpanHolds(file.size, 8, formLength)) return false;
    std::vector<CHUNK> chunks;
    if (!ListChunks({file.bytes + 12, formLength - 4u}, chunks)) return false;
    for (const CHUNK& chunk : chunks) {
        if (IsId(chunk.id, "anih")) {
            parts.header = chunk.data;
        } else if (IsId(chunk.id, "rate")) {
            parts.rates = chunk.data;
        } else if (IsId(chunk.id, "seq ")) {
            parts.sequence = chunk.data;
        } else if (IsId(chunk.id, "LIST") && chunk.data.size >= 4 && IsId(chunk.data.bytes, "fram")) {
            std::vector<CHUNK> frames;
            if (!ListChunks({chunk.data.bytes + 4, chunk.data.size - 4}, frames)) return false;
            for (const CHUNK& frame : frames)
                if (IsId(frame.id, "icon")) parts.icons.push_back(frame.data);
        }
    }
    return parts.header.bytes != nullptr;
}

// Why the file is refused, or ICONERR_NONE with the frames read.
ICONERROR ReadFrames(BYTESPAN file, ANICURSOR& ani)
{
    if (file.size < 12 || !IsId(file.bytes, "RIFF") || !IsId(file.bytes + 8, "ACON")) return ICONERR_NOT_AN_ICON;
    ANIPARTS parts;
    if (!FindParts(file, parts)) return ICONERR_TRUNCATED_DIRECTORY;
    uint32_t headerSize = 0, frameCount = 0, stepCount = 0, rate = 0, flags = 0;
    if (parts.header.size < kAnihSize || !ReadU32(parts.header, 0, &headerSize) || headerSize < kAnihSize ||
        !ReadU32(parts.header, 4, &frameCount) || !ReadU32(parts.header, 8, &stepCount) ||
        !ReadU32(parts.header, 28, &rate) || !ReadU32(parts.header, 32, &flags))
        return ICONERR_BAD_HEADER;
    // Frames stored as raw bitmaps rather than as cursors are not read.
    if (!(flags & kFramesAreIcons)) return ICONERR_BAD_HEADER;
    if (frameCount == 0) return ICONERR_NO_ENTRIES;
    if (frameCount > kMaxAniFrames) return ICONERR_TOO_MANY_ENTRIES;
    if (frameCount > parts.icons.size()) return ICONERR_ENTRY_OUTSIDE_FILE;
    const bool sequenced = (flags & kHasSequence) != 0;
    if (!sequenced) stepCount = frameCount;
    if (stepCount == 0 || stepCount > kMaxAniFrames * 16) return ICONERR_BAD_HEADER;
    // Optional chunks, but whole when present: a step without its rate or its frame is damage.
    if (parts.rates.bytes && parts.rates.size / 4 < stepCount) return ICONERR_TRUNCATED_DIRECTORY;
    if (sequenced && (!parts.sequence.bytes || parts.sequence.size / 4 < stepCount)) return ICONERR_TRUNCATED_DIRECTORY;

    try {
        std::vector<ANIFRAME> frames(frameCount);
        std::vector<bool> timed(frameCount, false);
        for (uint32_t step = 0; step < stepCount; ++step) {
            uint32_t frame = step;
            if (sequenced) frame = GetU32(parts.sequence.bytes + 4 * step);
            if (frame >= frameCount) return ICONERR_BAD_HEADER;
            if (timed[frame]) continue;
            timed[frame] = true;
            frames[frame].jiffies = parts.rates.bytes ? GetU32(parts.rates.bytes + 4 * step) : rate;
        }
        ENTRYBUDGET budget = MakeEntryBudget();
        uint64_t records = 0;
        for (uint32_t i = 0; i < frameCount; ++i) {
            if (!timed[i]) frames[i].jiffies = rate;
            ICONDIRECTORY directory;
            const ICONERROR bad = ReadIconDirectory(parts.icons[i], &directory);
            if (bad != ICONERR_NONE) return bad;
            // The frames' entries together, as one icon's: each is decoded before any is added.
            records += directory.count;
            if (records > kMaxIconEntries) return ICONERR_TOO_MANY_ENTRIES;
            frames[i].file = parts.icons[i];
            ICONENTRIES& cursor = frames[i].cursor;
            const ICONERROR error = ReadIconEntries(parts.icons[i], cursor, budget);
            if (error != ICONERR_NONE) return error;
            if (cursor.entries.empty()) return cursor.error != ICONERR_NONE ? cursor.error : ICONERR_NO_ENTRIES;
            ani.refused += cursor.refused;
        }
        ani.frames.swap(frames);
    } catch (const std::bad_alloc&) {
        return ICONERR_NO_MEMORY;
    }
    return ICONERR_NONE;
}

}  // namespace

BOOL ReadAniBytes(const unsigned char* bytes, size_t size, ANICURSOR& ani)
{
    ani.frames.clear();
    ani.refused = 0;
    const ICONERROR error = ReadFrames({bytes, size}, ani);
    if (error == ICONERR_NONE) {
        SetLastError(0);
        return TRUE;
    }
    ani.frames.clear();
    ani.refused = 0;
    SetLastError(error == ICONERR_NO_MEMORY ? ERROR_NOT_ENOUGH_MEMORY : static_cast<DWORD>(-IDS_ERR_BADIMAGE));
    return FALSE;
}

bool ReadAniSteps(BYTESPAN file, ANISTEPS* steps)
{
    if (file.size < 12 || !IsId(file.bytes, "RIFF") || !IsId(file.bytes + 8, "ACON")) return false;
    try {
        ANIPARTS parts;
        uint32_t flags = 0;
        if (!FindParts(file, parts) || parts.header.size < kAnihSize || !ReadU32(parts.header, 4, &steps->frameCount) ||
            !ReadU32(parts.header, 8, &steps->stepCount) || !ReadU32(parts.header, 28, &steps->rate) ||
            !ReadU32(parts.header, 32, &flags))
            return false;
        steps->sequenced = (flags & kHasSequence) != 0;
        if (!steps->sequenced) steps->stepCount = steps->frameCount;
        steps->rates = parts.rates;
        steps->sequence = parts.sequence;
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

uint32_t MillisecondsToJiffies(uint32_t milliseconds)
{
    const uint64_t jiffies = (static_cast<uint64_t>(milliseconds) * 60 + 500) / 1000;
    return jiffies < 1 ? 1 : jiffies > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(jiffies);
}

uint32_t JiffiesToMilliseconds(uint32_t jiffies)
{
    const uint64_t milliseconds = (static_cast<uint64_t>(jiffies) * 1000 + 30) / 60;
    return milliseconds > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(milliseconds);
}
