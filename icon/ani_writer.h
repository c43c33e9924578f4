// icon/ani_writer.h - the animated cursor file (.ani): a RIFF "ACON" form of
// whole cursor files, one per frame.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "icon/icon_entry.h"
#include "model/byte_reader.h"

// One frame: the entries of its cursor and how long it shows, in jiffies (1/60 s).
struct ANIFRAMEENTRIES {
    std::vector<BUILTENTRY> entries;
    uint32_t jiffies = 6;
};

// The whole file's bytes, held as `parts` spans of `storage` and the frames'
// entries (which must outlive them). The header holds the first frame's rate;
// a "rate" chunk follows when the frames' rates differ. FALSE with
// ERROR_FILE_TOO_LARGE when a size does not fit the format's 32 bits, or
// ERROR_INVALID_PARAMETER without frames.
BOOL MakeAniFileParts(const std::vector<ANIFRAMEENTRIES>& frames, std::vector<std::vector<unsigned char>>& storage,
                      std::vector<BYTESPAN>& parts);

// Writes the animated cursor at `path`, of any length, through the safe
// replace of WriteFileReplacing. FALSE with the last error set on failure.
BOOL WriteAniFile(LPCWSTR path, const std::vector<ANIFRAMEENTRIES>& frames);
