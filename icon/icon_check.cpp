// icon/icon_check.cpp - the rules, run over the entries as Add's readers read
// them: a rule looks at an entry's bytes only once the reader has taken the
// entry, so every size it uses has been checked against them.
#include "icon/icon_check.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "icon/ani_reader.h"
#include "icon/icon_reader.h"
#include "icon/program_icons.h"
#include "imaging/image_limits.h"
#include "imaging/dib_header.h"
#include "imaging/file_kind.h"
#include "imaging/png_header.h"

namespace {

constexpr uint32_t kPngBitCount = 32;
constexpr uint8_t kPngRgba = 6;
constexpr int kApplicationSides[] = {16, 24, 32, 48, 256};

uint32_t RecordSide(uint8_t side) { return side == 0 ? 256 : side; }

ICONFINDING Finding(CHECKRULE rule, int32_t frame, int32_t entry, std::initializer_list<uint32_t> values = {})
{
    ICONFINDING finding;
    finding.rule = rule;
    finding.frame = frame;
    finding.entry = entry;
    for (uint32_t v : values) finding.values[finding.valueCount++] = v;
    return finding;
}

ICONFINDING EntryFinding(CHECKRULE rule, int32_t frame, int32_t entry, const ICONENTRY& e,
                         std::initializer_list<uint32_t> values = {})
{
    ICONFINDING finding = Finding(rule, frame, entry, values);
    finding.described = true;
    finding.width = static_cast<uint32_t>(e.width);
    finding.height = static_cast<uint32_t>(e.height);
    finding.bitCount = e.bitCount;
    finding.png = e.png;
    return finding;
}

// Where a bitmap entry's parts lie, from its header (already taken by the reader).
struct BITMAPPARTS {
    DIBHEADER dib;
    uint32_t colors;
    uint64_t xorOffset, xorStride, andOffset, andStride;
};

BITMAPPARTS LocateBitmapParts(const ICONENTRY& e)
{
    BITMAPPARTS p = {};
    ReadDibHeader({e.bytes.data, e.bytes.size}, &p.dib);
    p.colors = std::min<uint32_t>(DibColorCount(p.dib), 256);
    p.xorOffset = p.dib.size + static_cast<uint64_t>(p.colors) * p.dib.colorSize;
    p.xorStride = DibRowBytes(static_cast<uint64_t>(e.width), static_cast<uint32_t>(e.bitCount));
    p.andOffset = p.xorOffset + p.xorStride * static_cast<uint64_t>(e.height);
    p.andStride = DibRowBytes(static_cast<uint64_t>(e.width), 1);
    return p;
}

bool HasWholeMask(const ICONENTRY& e, const BITMAPPARTS& p)
{
    return p.andOffset + p.andStride * static_cast<uint64_t>(e.height) <= e.bytes.size;
}

// Pixels of a 32-bit entry with alpha whose mask bit says otherwise: opaque
// (255) under a set bit, or transparent (0) under a clear one. Windows draws
// the alpha; readers that draw the mask show these pixels differently.
uint32_t CountMaskAlphaDisagreements(const ICONENTRY& e, const BITMAPPARTS& p)
{
    const unsigned char* xorBits = e.bytes.data + p.xorOffset;
    const size_t pixels = static_cast<size_t>(e.width) * e.height;
    bool ownAlpha = false;
    for (size_t i = 0; i < pixels && !ownAlpha; ++i) ownAlpha = xorBits[4 * i + 3] != 0;
    if (!ownAlpha) return 0;
    uint32_t count = 0;
    for (int row = 0; row < e.height; ++row) {
        const unsigned char* color = xorBits + p.xorStride * row;
        const unsigned char* mask = e.bytes.data + p.andOffset + p.andStride * row;
        for (int x = 0; x < e.width; ++x) {
            const bool set = (mask[x / 8] & (0x80 >> (x % 8))) != 0;
            const unsigned alpha = color[4 * x + 3];
            if ((alpha == 255 && set) || (alpha == 0 && !set)) ++count;
        }
    }
    return count;
}

// The rules of one readable entry on its own. `stored` is its record as the
// directory holds it. Returns the entry's height: its image's, which for a
// bitmap whose header gives the image's height rather than twice it is the
// record's (the readers draw half the image over the rest).
int CheckEntry(const ICONENTRY& e, const ENTRYRECORD& stored, bool cursor, int32_t frame, int32_t index,
               std::vector<ICONFINDING>& findings)
{
    const uint32_t width = static_cast<uint32_t>(e.width), height = static_cast<uint32_t>(e.height);
    if (e.png) {
        PNGHEADER header;
        if (ReadPngHeader(e.bytes.data, e.bytes.size, &header) && (header.bitDepth != 8 || header.colorType != kPngRgba))
            findings.push_back(EntryFinding(RULE_PNG_NOT_RGBA, frame, index, e, {header.bitDepth, header.colorType}));
    }
    BITMAPPARTS parts = {};
    if (!e.png) {
        parts = LocateBitmapParts(e);
        const uint32_t recordHeight = RecordSide(stored.height);
        if (parts.dib.height == recordHeight && recordHeight == 2 * height &&
            parts.xorOffset + parts.xorStride * recordHeight <= e.bytes.size) {
            ICONFINDING finding = EntryFinding(RULE_BITMAP_HEIGHT, frame, index, e, {recordHeight, recordHeight});
            finding.height = recordHeight;
            findings.push_back(finding);
            return static_cast<int>(recordHeight);
        }
    }
    // The directory against the entry: sides (0 is 256), and for an icon the
    // bit count (32 for PNG) and the palette's size (0 for 256 and for none).
    // 0 stands for 256 and for anything larger, which the byte can't hold.
    if (RecordSide(stored.width) != width && !(stored.width == 0 && width > 256))
        findings.push_back(EntryFinding(RULE_DIRECTORY_MISMATCH, frame, index, e,
                                        {DIRFIELD_WIDTH, RecordSide(stored.width), width}));
    if (RecordSide(stored.height) != height && !(stored.height == 0 && height > 256))
        findings.push_back(EntryFinding(RULE_DIRECTORY_MISMATCH, frame, index, e,
                                        {DIRFIELD_HEIGHT, RecordSide(stored.height), height}));
    const uint32_t bits = e.png ? kPngBitCount : static_cast<uint32_t>(e.bitCount);
    if (!cursor && stored.bitCount != bits)
        findings.push_back(EntryFinding(RULE_DIRECTORY_MISMATCH, frame, index, e,
                                        {DIRFIELD_BIT_COUNT, stored.bitCount, bits}));
    const uint32_t colors = e.png || e.bitCount > 8 ? 0 : parts.colors & 0xFF;
    if (stored.colorCount != 0 && stored.colorCount != colors)
        findings.push_back(EntryFinding(RULE_DIRECTORY_MISMATCH, frame, index, e,
                                        {DIRFIELD_COLOR_COUNT, stored.colorCount, colors}));

    if (!e.png) {
        if (!HasWholeMask(e, parts))
            findings.push_back(EntryFinding(RULE_MASK_MISSING, frame, index, e));
        else if (e.bitCount == 32)
            if (const uint32_t disagree = CountMaskAlphaDisagreements(e, parts))
                findings.push_back(EntryFinding(RULE_MASK_ALPHA_DISAGREE, frame, index, e, {disagree}));
    }
    if (width != height) findings.push_back(EntryFinding(RULE_NOT_SQUARE, frame, index, e));
    if (width > 256 || height > 256) findings.push_back(EntryFinding(RULE_OVER_256, frame, index, e));
    // Cursors stay bitmaps at every size, as the program writes them: cursor readers older than icon ones take no PNG.
    if (!cursor && !e.png && width == 256 && height == 256)
        findings.push_back(EntryFinding(RULE_LARGE_BITMAP, frame, index, e, {e.bytes.size}));
    if (e.png && width < 256 && height < 256) findings.push_back(EntryFinding(RULE_SMALL_PNG, frame, index, e));
    if (cursor && (e.hotspotX >= width || e.hotspotY >= height))
        findings.push_back(EntryFinding(RULE_HOTSPOT_OUTSIDE, frame, index, e, {e.hotspotX, e.hotspotY}));
    return e.height;
}

// The rules between the readable entries of one icon, cursor or group:
// `indexes` gives each one's place in its directory.
void CheckEntries(const ICONENTRIES& icon, const std::vector<int32_t>& indexes, const std::vector<int>& heights,
                  bool cursor, bool application, int32_t frame, std::vector<ICONFINDING>& findings)
{
    const std::vector<ICONENTRY>& entries = icon.entries;
    for (size_t i = 0; i < entries.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (entries[j].width == entries[i].width && heights[j] == heights[i] &&
                entries[j].bitCount == entries[i].bitCount && entries[j].png == entries[i].png) {
                findings.push_back(EntryFinding(RULE_DUPLICATE_ENTRY, frame, indexes[i], entries[i],
                                                {static_cast<uint32_t>(indexes[j])}));
                break;
            }
    if (application && !entries.empty()) {
        ICONFINDING missing = Finding(RULE_MISSING_SIZES, frame, -1);
        for (int side : kApplicationSides) {
            bool found = false;
            for (size_t i = 0; i < entries.size(); ++i) found = found || (entries[i].width == side && heights[i] == side);
            if (!found) missing.values[missing.valueCount++] = static_cast<uint32_t>(side);
        }
        if (missing.valueCount) findings.push_back(missing);
    }
    if (cursor && entries.size() > 1) {
        // Each size's hot spot against the largest's, scaled: more than a pixel off points elsewhere.
        size_t largest = 0;
        for (size_t i = 1; i < entries.size(); ++i)
            if (static_cast<int64_t>(entries[i].width) * entries[i].height >
                static_cast<int64_t>(entries[largest].width) * entries[largest].height)
                largest = i;
        const ICONENTRY& big = entries[largest];
        for (size_t i = 0; i < entries.size(); ++i) {
            const ICONENTRY& e = entries[i];
            if (i == largest || e.hotspotX >= static_cast<uint32_t>(e.width) ||
                e.hotspotY >= static_cast<uint32_t>(e.height))
                continue;
            // In the largest's pixels times the entry's: no rounding until compared.
            const int64_t dx = static_cast<int64_t>(e.hotspotX) * big.width - static_cast<int64_t>(big.hotspotX) * e.width;
            const int64_t dy = static_cast<int64_t>(e.hotspotY) * big.height - static_cast<int64_t>(big.hotspotY) * e.height;
            if (std::abs(dx) > big.width || std::abs(dy) > big.height)
                findings.push_back(EntryFinding(RULE_HOTSPOTS_DISAGREE, frame, indexes[i], e,
                                                {e.hotspotX, e.hotspotY, static_cast<uint32_t>(indexes[largest]),
                                                 big.hotspotX, big.hotspotY}));
        }
    }
}

// Entries whose bytes overlap an earlier entry's (inside the file).
void CheckOverlaps(const ICONDIRECTORY& directory, size_t fileSize, int32_t frame, std::vector<ICONFINDING>& findings)
{
    for (uint32_t i = 0; i < directory.count; ++i) {
        const ICONFILERECORD a = GetIconFileRecord(directory, i);
        if (!SpanHolds(fileSize, a.offset, a.bytes)) continue;
        for (uint32_t j = 0; j < i; ++j) {
            const ICONFILERECORD b = GetIconFileRecord(directory, j);
            if (!SpanHolds(fileSize, b.offset, b.bytes)) continue;
            const uint64_t aEnd = static_cast<uint64_t>(a.offset) + a.bytes, bEnd = static_cast<uint64_t>(b.offset) + b.bytes;
            if (a.offset < bEnd && b.offset < aEnd) {
                findings.push_back(Finding(RULE_ENTRY_OUTSIDE_FILE, frame, static_cast<int32_t>(i), {a.offset, a.bytes, j}));
                break;
            }
        }
    }
}

// Findings for the records the reader refused, and each taken entry's index.
void CheckOutcomes(const ICONENTRIES& icon, const ICONDIRECTORY* directory, int32_t frame,
                   std::vector<int32_t>& indexes, std::vector<ICONFINDING>& findings)
{
    for (size_t i = 0; i < icon.outcomes.size(); ++i) {
        const int32_t index = static_cast<int32_t>(i);
        const ICONERROR outcome = icon.outcomes[i];
        if (outcome == ICONERR_NONE) {
            indexes.push_back(index);
        } else if (outcome == ICONERR_ENTRY_OUTSIDE_FILE && directory) {
            const ICONFILERECORD r = GetIconFileRecord(*directory, static_cast<uint32_t>(i));
            findings.push_back(Finding(RULE_ENTRY_OUTSIDE_FILE, frame, index, {r.offset, r.bytes, kNoEntry}));
        } else {
            findings.push_back(Finding(RULE_ENTRY_UNREADABLE, frame, index, {static_cast<uint32_t>(outcome)}));
        }
    }
}

BOOL RanOut()
{
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
}

// The rules of a whole icon, cursor or group read into `icon`.
void CheckReadEntries(const ICONENTRIES& icon, const ICONDIRECTORY* directory, size_t fileSize, bool cursor,
                      bool application, int32_t frame, std::vector<ICONFINDING>& findings)
{
    std::vector<int32_t> indexes;
    CheckOutcomes(icon, directory, frame, indexes, findings);
    if (directory) CheckOverlaps(*directory, fileSize, frame, findings);
    std::vector<int> heights;
    for (size_t i = 0; i < icon.entries.size(); ++i) {
        const ICONENTRY& e = icon.entries[i];
        ENTRYRECORD stored = e.record;
        if (directory) stored = GetIconFileRecord(*directory, static_cast<uint32_t>(indexes[i])).record;
        heights.push_back(CheckEntry(e, stored, cursor, frame, indexes[i], findings));
    }
    CheckEntries(icon, indexes, heights, cursor, application, frame, findings);
}

BOOL CheckProgram(BYTESPAN file, std::vector<ICONFINDING>& findings)
{
    std::vector<ICONGROUP> groups;
    ICONENTRIES icon;
    if (!ListIconGroups(file.bytes, file.size, groups) || !ReadIconGroup(file.bytes, file.size, groups[0], icon)) {
        if (GetLastError() == ERROR_NOT_ENOUGH_MEMORY) return FALSE;
        findings.push_back(Finding(RULE_UNREADABLE, -1, -1));
        return TRUE;
    }
    CheckReadEntries(icon, nullptr, file.size, false, true, -1, findings);
    return TRUE;
}

BOOL CheckAni(BYTESPAN file, std::vector<ICONFINDING>& findings)
{
    ANISTEPS steps;
    const bool haveSteps = ReadAniSteps(file, &steps);
    if (haveSteps) {
        // The header's rate serves every step without a "rate" chunk; the steps
        // are looked at only as far as the chunks hold them, whatever the header counts.
        if (!steps.rates.bytes && steps.rate == 0 && steps.stepCount)
            findings.push_back(Finding(RULE_ANI_RATE_ZERO, -1, -1, {1}));
        const uint32_t rated = steps.rates.bytes ? std::min<uint32_t>(steps.stepCount, steps.rates.size / 4) : 0;
        for (uint32_t step = 0; step < rated; ++step)
            if (GetU32(steps.rates.bytes + 4 * step) == 0) {
                findings.push_back(Finding(RULE_ANI_RATE_ZERO, -1, -1, {step + 1}));
                break;
            }
        if (steps.sequenced && steps.sequence.bytes)
            for (uint32_t step = 0; step < steps.stepCount && step < steps.sequence.size / 4; ++step) {
                const uint32_t frame = GetU32(steps.sequence.bytes + 4 * step);
                if (frame >= steps.frameCount) {
                    findings.push_back(
                        Finding(RULE_ANI_SEQUENCE_OUTSIDE, -1, -1, {step + 1, frame + 1, steps.frameCount}));
                    break;
                }
            }
    }
    ANICURSOR ani;
    if (!ReadAniBytes(file.bytes, file.size, ani)) {
        if (GetLastError() == ERROR_NOT_ENOUGH_MEMORY) return FALSE;
        // A sequence past the frames is why the reader refused it: said once, by its rule.
        const bool told = std::any_of(findings.begin(), findings.end(),
                                      [](const ICONFINDING& f) { return f.rule == RULE_ANI_SEQUENCE_OUTSIDE; });
        if (!told) findings.push_back(Finding(RULE_UNREADABLE, -1, -1));
        return TRUE;
    }
    for (size_t f = 0; f < ani.frames.size(); ++f) {
        const int32_t frame = static_cast<int32_t>(f);
        if (!CheckIconFileBytes(ani.frames[f].file, false, frame, findings)) return FALSE;
        // Every frame's largest entry against the first frame's: the system draws one size for all.
        const ICONENTRIES& first = ani.frames[0].cursor;
        const ICONENTRIES& cursor = ani.frames[f].cursor;
        auto largest = [](const ICONENTRIES& c) -> const ICONENTRY& {
            return *std::max_element(c.entries.begin(), c.entries.end(), [](const ICONENTRY& a, const ICONENTRY& b) {
                return static_cast<int64_t>(a.width) * a.height < static_cast<int64_t>(b.width) * b.height;
            });
        };
        const ICONENTRY& a = largest(first);
        const ICONENTRY& b = largest(cursor);
        if (f > 0 && (a.width != b.width || a.height != b.height))
            findings.push_back(Finding(RULE_ANI_FRAME_SIZES, frame, -1,
                                       {static_cast<uint32_t>(b.width), static_cast<uint32_t>(b.height),
                                        static_cast<uint32_t>(a.width), static_cast<uint32_t>(a.height)}));
    }
    return TRUE;
}

}  // namespace

const char* CheckRuleId(CHECKRULE rule)
{
    static const char* const ids[] = {
        "unreadable",      "entry-outside-file", "entry-unreadable",    "png-not-rgba",         "directory-mismatch",
        "bitmap-height",   "mask-missing",       "mask-alpha-disagree", "duplicate-entry",      "not-square",
        "over-256",        "large-bitmap",       "small-png",           "missing-sizes",        "hotspot-outside",
        "hotspots-disagree", "ani-rate-zero",    "ani-sequence-outside", "ani-frame-sizes",
    };
    static_assert(sizeof ids / sizeof ids[0] == RULE_COUNT, "an id for every rule");
    const unsigned index = static_cast<unsigned>(rule);
    return index < RULE_COUNT ? ids[index] : "?";
}

bool CheckRuleFixable(CHECKRULE rule)
{
    switch (rule) {
    case RULE_ENTRY_OUTSIDE_FILE:
    case RULE_ENTRY_UNREADABLE:
    case RULE_PNG_NOT_RGBA:
    case RULE_DIRECTORY_MISMATCH:
    case RULE_BITMAP_HEIGHT:
    case RULE_MASK_MISSING:
    case RULE_MASK_ALPHA_DISAGREE:
    case RULE_DUPLICATE_ENTRY:
    case RULE_LARGE_BITMAP:
    case RULE_SMALL_PNG:
    case RULE_HOTSPOT_OUTSIDE: return true;
    default: return false;
    }
}

BOOL CheckIconFileBytes(BYTESPAN file, bool application, int32_t frame, std::vector<ICONFINDING>& findings)
{
    try {
        ICONDIRECTORY directory;
        ICONENTRIES icon;
        if (ReadIconDirectory(file, &directory) != ICONERR_NONE) {
            findings.push_back(Finding(RULE_UNREADABLE, frame, -1));
            return TRUE;
        }
        ReadIconBytes(file.bytes, file.size, icon);
        if (icon.error == ICONERR_NO_MEMORY) return RanOut();
        CheckReadEntries(icon, &directory, file.size, directory.cursor, application && !directory.cursor, frame,
                         findings);
        // Add refuses a file none of whose entries it can read.
        if (icon.entries.empty()) findings.push_back(Finding(RULE_UNREADABLE, frame, -1));
        return TRUE;
    } catch (const std::bad_alloc&) {
        return RanOut();
    }
}

BOOL CheckFileBytes(BYTESPAN file, std::vector<ICONFINDING>& findings)
{
    try {
        switch (DetectFileKind(file.bytes, file.size)) {
        case FILEKIND_ICO:
        case FILEKIND_CUR: return CheckIconFileBytes(file, true, -1, findings);
        case FILEKIND_ANI: return CheckAni(file, findings);
        case FILEKIND_PE: return CheckProgram(file, findings);
        default: findings.push_back(Finding(RULE_UNREADABLE, -1, -1)); return TRUE;
        }
    } catch (const std::bad_alloc&) {
        return RanOut();
    }
}
