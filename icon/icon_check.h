// icon/icon_check.h - what Windows and other readers get wrong in an icon, a
// cursor, an animated cursor or a program's icon groups: findings per entry,
// each under a rule with a stable id.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "model/byte_reader.h"

// The rules, in the order their ids are listed; the ids never change.
enum CHECKRULE {
    RULE_UNREADABLE,            // the file is not an icon, cursor, animated cursor or program Add reads
    RULE_ENTRY_OUTSIDE_FILE,    // an entry's bytes lie past the end of the file, or overlap another's
    RULE_ENTRY_UNREADABLE,      // an entry Add skips: a header, a size or a PNG no reader agrees on
    RULE_PNG_NOT_RGBA,          // a PNG entry that is not 8-bit RGBA
    RULE_DIRECTORY_MISMATCH,    // a directory field that disagrees with the entry's own header
    RULE_BITMAP_HEIGHT,         // a bitmap entry's height not twice its image's
    RULE_MASK_MISSING,          // a bitmap entry whose AND mask is absent or short
    RULE_MASK_ALPHA_DISAGREE,   // a 32-bit entry whose mask hides opaque pixels or shows transparent ones
    RULE_DUPLICATE_ENTRY,       // two entries of the same size and depth
    RULE_NOT_SQUARE,
    RULE_OVER_256,
    RULE_LARGE_BITMAP,          // a 256-pixel icon entry stored as a bitmap
    RULE_SMALL_PNG,             // a PNG entry under 256 pixels
    RULE_MISSING_SIZES,         // an application icon without one of 16, 24, 32, 48 and 256
    RULE_HOTSPOT_OUTSIDE,
    RULE_HOTSPOTS_DISAGREE,
    RULE_ANI_RATE_ZERO,
    RULE_ANI_SEQUENCE_OUTSIDE,
    RULE_ANI_FRAME_SIZES,
    RULE_COUNT
};

// The rule's id as scripts see it ("png-not-rgba").
const char* CheckRuleId(CHECKRULE rule);

// Whether --fix mends what the rule finds.
bool CheckRuleFixable(CHECKRULE rule);

// The field of a directory record a finding of RULE_DIRECTORY_MISMATCH names.
enum DIRFIELD { DIRFIELD_WIDTH, DIRFIELD_HEIGHT, DIRFIELD_BIT_COUNT, DIRFIELD_COLOR_COUNT };

// One finding. `values` are what the rule's text needs:
//   RULE_ENTRY_OUTSIDE_FILE   offset, bytes, the entry overlapped (or kNoEntry)
//   RULE_ENTRY_UNREADABLE     the ICONERROR Add skips it for
//   RULE_PNG_NOT_RGBA         bit depth, colour type
//   RULE_DIRECTORY_MISMATCH   DIRFIELD, the directory's value, the entry's
//   RULE_BITMAP_HEIGHT        the header's height, the image's
//   RULE_MASK_ALPHA_DISAGREE  pixels that disagree
//   RULE_DUPLICATE_ENTRY      the first entry of that size and depth
//   RULE_LARGE_BITMAP         the entry's bytes
//   RULE_MISSING_SIZES        each missing side (valueCount of them)
//   RULE_HOTSPOT_OUTSIDE      x, y
//   RULE_HOTSPOTS_DISAGREE    x, y, the entry compared with, its x, y
//   RULE_ANI_RATE_ZERO        the step (from 1)
//   RULE_ANI_SEQUENCE_OUTSIDE the step (from 1), the frame it names (from 1), the frames
//   RULE_ANI_FRAME_SIZES      width, height, the first frame's width, height
struct ICONFINDING {
    CHECKRULE rule = RULE_UNREADABLE;
    int32_t frame = -1;  // an animated cursor's frame, from 0; -1 for none
    int32_t entry = -1;  // the entry's index in its directory, as --list counts; -1 for the whole file
    bool described = false;  // width, height, bitCount and png hold the entry's own size and depth
    uint32_t width = 0, height = 0;
    int bitCount = 0;
    bool png = false;
    uint32_t values[5] = {};
    uint32_t valueCount = 0;
};

constexpr uint32_t kNoEntry = 0xFFFFFFFFu;

// Checks a file held in memory, whatever it is: an icon, a cursor, an
// animated cursor or a program (its first icon group, the one Explorer shows
// and Add reads). Appends the findings; a file no reader takes gets
// RULE_UNREADABLE. FALSE only when the system ran out of memory
// (ERROR_NOT_ENOUGH_MEMORY).
BOOL CheckFileBytes(BYTESPAN file, std::vector<ICONFINDING>& findings);

// Checks an icon (`application` when missing sizes count) or a cursor file
// held in memory, as CheckFileBytes does. Findings carry `frame`.
BOOL CheckIconFileBytes(BYTESPAN file, bool application, int32_t frame, std::vector<ICONFINDING>& findings);
