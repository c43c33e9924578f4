// icon/ani_reader.h - animated cursor (.ani) files read from memory: the
// RIFF "ACON" form, its header, rates and sequence, and each frame's cursor.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "icon/icon_entries.h"
#include "model/byte_reader.h"

// Files with more frames than this are refused at once.
constexpr uint32_t kMaxAniFrames = 1024;

// One frame: the entries of its cursor and how long it shows, in jiffies
// (1/60 s): the rate of the first step that shows it.
struct ANIFRAME {
    ICONENTRIES cursor;
    uint32_t jiffies = 0;
    BYTESPAN file = {nullptr, 0};  // the frame's cursor file, inside the bytes read
};

struct ANICURSOR {
    std::vector<ANIFRAME> frames;
    uint32_t refused = 0;  // entries of the frames' cursors that could not be read
};

// Reads an animated cursor held in memory; never reads outside the `size`
// bytes. Every frame the header counts must be a readable cursor (or icon)
// of at least one entry; chunks must lie inside the RIFF form and the form
// inside the file. TRUE with the frames; FALSE with nothing kept and the last
// error ERROR_NOT_ENOUGH_MEMORY, or -IDS_ERR_BADIMAGE for a file that is not
// a sound animated cursor. What `ani` held before is replaced.
BOOL ReadAniBytes(const unsigned char* bytes, size_t size, ANICURSOR& ani);

// The steps of an animated cursor as its header and chunks give them, read
// whether or not its frames are sound: the frames the header counts, its
// steps, its default rate, and the "rate" and "seq " chunks (null when absent).
struct ANISTEPS {
    uint32_t frameCount = 0, stepCount = 0, rate = 0;
    bool sequenced = false;
    BYTESPAN rates = {nullptr, 0}, sequence = {nullptr, 0};
};

// False when the bytes hold no RIFF "ACON" form with a whole header.
bool ReadAniSteps(BYTESPAN file, ANISTEPS* steps);

// Milliseconds to jiffies of 1/60 s, rounded half up, at least 1; and back,
// rounded to the nearest millisecond.
uint32_t MillisecondsToJiffies(uint32_t milliseconds);
uint32_t JiffiesToMilliseconds(uint32_t jiffies);
