// icon/icon_fix.cpp - each entry is mended from its findings alone: an entry
// no finding names is copied as it was read.
#include "icon/icon_fix.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "icon/byte_writer.h"
#include "icon/icon_reader.h"
#include "imaging/dib_header.h"
#include "imaging/image_limits.h"
#include "imaging/png_writer.h"
#include "model/message_ids.h"

namespace {

// Rebuilds an icon or cursor file from its own check findings. The file is checked, its directory
// read and its entries decoded; then each readable entry is dropped, re-encoded, patched in place
// or copied, and its directory record is kept or remade to match. The new header, records and
// entry bytes are laid out only after that, since offsets depend on which entries stay and how
// long they became. The helpers work from the decoded picture or patch a copy of the stored bytes;
// the source file is never changed.
constexpr uint32_t kHeaderSize = 6;
constexpr uint32_t kRecordSize = 16;
constexpr uint16_t kPngBitCount = 32;

uint32_t RecordSide(uint8_t side) { return side == 0 ? 256 : side; }

// The findings passed in are one entry's own, so a match means that this entry breaks the rule.
bool Names(const std::vector<const ICONFINDING*>& findings, CHECKRULE rule)
{
    return std::any_of(findings.begin(), findings.end(), [rule](const ICONFINDING* f) { return f->rule == rule; });
}

// The entry's picture as Windows draws it: 32-bit, bottom row first, straight alpha.
const uint32_t* PicturePixels(const ICONENTRY& e)
{
    // GetObjectW fills a whole DIBSECTION only for a DIB section; any other bitmap gives a smaller
    // size and so null. The pixels belong to the entry's image and last as long as it does.
    DIBSECTION section = {};
    if (GetObjectW(e.image, sizeof section, &section) != sizeof section) return nullptr;
    return static_cast<const uint32_t*>(section.dsBm.bmBits);
}

// Sets each mask bit of rows `height` from the picture: transparent (alpha 0) is set.
void MaskFromAlpha(const uint32_t* pixels, int width, int height, unsigned char* mask)
{
    const size_t stride = DibRowBytes(static_cast<uint64_t>(width), 1);
    // Cleared first because the loop only sets bits: opaque pixels and row padding must be 0.
    std::memset(mask, 0, stride * height);
    // Picture and mask both start at the bottom row, so rows match without flipping. The leftmost
    // pixel is the highest bit: x = 10 sets 0x20 in byte 1. Alpha 1 already counts as visible.
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x)
            if ((pixels[static_cast<size_t>(row) * width + x] >> 24) == 0) mask[stride * row + x / 8] |= 0x80 >> (x % 8);
}

// A 32-bit bitmap entry of the picture, its mask from the alpha.
bool EncodeBitmap(const ICONENTRY& e, std::vector<unsigned char>& out)
{
    const uint32_t* pixels = PicturePixels(e);
    if (!pixels) return false;
    // For 32 x 32 the colour image takes 4096 bytes and the mask 128 (4-byte rows), so with the
    // 40-byte header the entry is 4264 bytes.
    const size_t colorBytes = static_cast<size_t>(e.width) * e.height * 4;
    const size_t maskBytes = DibRowBytes(static_cast<uint64_t>(e.width), 1) * e.height;
    BYTEWRITER header;
    // The header's height counts the colour rows and the mask rows together, hence twice the
    // picture's.
    header.U32(kInfoHeaderSize).U32(static_cast<uint32_t>(e.width)).U32(static_cast<uint32_t>(2 * e.height));
    header.U16(1).U16(32).U32(BI_RGB).U32(static_cast<uint32_t>(colorBytes + maskBytes)).U32(0).U32(0).U32(0).U32(0);
    out = header.bytes;
    out.resize(kInfoHeaderSize + colorBytes + maskBytes);
    // One copy is enough: 32-bit rows have no padding and are already bottom row first.
    std::memcpy(out.data() + kInfoHeaderSize, pixels, colorBytes);
    MaskFromAlpha(pixels, e.width, e.height, out.data() + kInfoHeaderSize + colorBytes);
    return true;
}

bool EncodeRgbaPng(const ICONENTRY& e, std::vector<unsigned char>& out)
{
    DataStream png;
    if (!EncodePng(png, e.image)) return false;
    out.assign(png.data, png.data + png.size);
    return true;
}

// The bitmap entry `bytes` with its height field twice `imageHeight`.
void MendHeight(uint32_t imageHeight, std::vector<unsigned char>& bytes)
{
    // Only the header's size is needed, as it decides where the height lies: a 16-bit field at
    // byte 6 of a core header, a 32-bit one at byte 8 otherwise. Both are little-endian.
    DIBHEADER dib;
    ReadDibHeader({bytes.data(), bytes.size()}, &dib);
    const uint32_t doubled = 2 * imageHeight;
    if (dib.size == kCoreHeaderSize) {
        bytes[6] = doubled & 0xFF;
        bytes[7] = doubled >> 8 & 0xFF;
    } else {
        for (int i = 0; i < 4; ++i) bytes[8 + i] = doubled >> (8 * i) & 0xFF;
    }
}

// The bitmap entry `bytes` with its mask whole and agreeing with its alpha.
void MendMask(const ICONENTRY& e, std::vector<unsigned char>& bytes)
{
    DIBHEADER dib;
    ReadDibHeader({bytes.data(), bytes.size()}, &dib);
    const uint64_t colors = std::min<uint32_t>(DibColorCount(dib), 256);
    // The mask follows the header, colour table and colour rows. A 16 x 16 entry of 32 bits with a
    // 40-byte header and no table has it at 40 + 1024 = 1064, and ends at 1128.
    const uint64_t andOffset = dib.size + colors * dib.colorSize +
                               DibRowBytes(static_cast<uint64_t>(e.width), e.bitCount) * e.height;
    const size_t maskBytes = DibRowBytes(static_cast<uint64_t>(e.width), 1) * e.height;
    // Grows an entry whose mask is short or absent, and cuts off whatever followed a whole one.
    bytes.resize(andOffset + maskBytes);
    // The picture has the alpha Windows draws: the entry's own, or opaque where it had no mask.
    MaskFromAlpha(PicturePixels(e), e.width, e.height, bytes.data() + andOffset);
}

// The record a mended entry gets: from the entry itself.
ENTRYRECORD RecordFromEntry(const ICONENTRY& e, const std::vector<unsigned char>& bytes, bool png)
{
    ENTRYRECORD r = {};
    // A side is one byte, where 0 means 256: 48 stays 48, while 256 and above become 0.
    r.width = static_cast<uint8_t>(e.width >= 256 ? 0 : e.width);
    r.height = static_cast<uint8_t>(e.height >= 256 ? 0 : e.height);
    r.planes = 1;
    r.bitCount = kPngBitCount;
    DIBHEADER dib;
    if (!png && ReadDibHeader({bytes.data(), bytes.size()}, &dib)) {
        // The bytes' own header: a PNG entry written as a bitmap has one now.
        r.bitCount = dib.bitCount;
        // A full table of 256 colours wraps to 0, which is how the byte records it; 16 colours
        // stay 16.
        if (dib.bitCount <= 8) r.colorCount = static_cast<uint8_t>(std::min<uint32_t>(DibColorCount(dib), 256) & 0xFF);
    }
    return r;
}

struct KEPTENTRY {
    ENTRYRECORD record;  // for a cursor, planes and bit count hold the hot spot
    std::vector<unsigned char> bytes;
};

// Lets a failing step set the last error and return in one statement. Message ids arrive negated,
// which keeps them apart from system error codes.
BOOL Fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

}  // namespace

BOOL FixIconFileBytes(BYTESPAN file, std::vector<unsigned char>& fixed, std::vector<ICONFINDING>& unfixed)
{
    try {
        std::vector<ICONFINDING> findings;
        // Checked as an application icon, so missing sizes are among the findings that can reach
        // `unfixed`.
        if (!CheckIconFileBytes(file, true, -1, findings)) return FALSE;
        ICONDIRECTORY directory;
        ICONENTRIES icon;
        if (ReadIconDirectory(file, &directory) != ICONERR_NONE) return Fail(static_cast<DWORD>(-IDS_ERR_BADIMAGE));
        ReadIconBytes(file.bytes, file.size, icon);
        // Other read errors go on: the outcomes below tell which entries were read, and a file
        // with none fails once nothing is kept.
        if (icon.error == ICONERR_NO_MEMORY) return Fail(ERROR_NOT_ENOUGH_MEMORY);
        for (const ICONFINDING& f : findings)
            if (!CheckRuleFixable(f.rule)) unfixed.push_back(f);

        std::vector<KEPTENTRY> kept;
        // `i` counts directory records and `next` only those that were read. With the second of
        // three refused, record 2 is `entries[1]`. `next` must advance before an entry is dropped,
        // or later records would pair with the wrong picture.
        size_t next = 0;
        for (uint32_t i = 0; i < directory.count; ++i) {
            if (icon.outcomes[i] != ICONERR_NONE) continue;  // outside the file or unreadable: left out
            const ICONENTRY& e = icon.entries[next++];
            std::vector<const ICONFINDING*> mine;
            // Findings carry the directory index, so they are matched with `i`, not with the
            // position in `entries`.
            for (const ICONFINDING& f : findings)
                if (f.entry == static_cast<int32_t>(i) && CheckRuleFixable(f.rule)) mine.push_back(&f);
            if (Names(mine, RULE_ENTRY_OUTSIDE_FILE) || Names(mine, RULE_DUPLICATE_ENTRY)) continue;

            const ICONFILERECORD stored = GetIconFileRecord(directory, i);
            // Starts as an exact copy of record and bytes; with no fixable finding it is written
            // out like this.
            KEPTENTRY entry = {stored.record, std::vector<unsigned char>(e.bytes.data, e.bytes.data + e.bytes.size)};
            bool png = e.png, ok = true;
            // The first matching branch wins. A small PNG becomes a bitmap even when it is also
            // not RGBA, since the re-encoding settles both.
            if (e.png && Names(mine, RULE_SMALL_PNG)) {
                ok = EncodeBitmap(e, entry.bytes);
                png = false;
            } else if (Names(mine, RULE_PNG_NOT_RGBA) || Names(mine, RULE_LARGE_BITMAP)) {
                ok = EncodeRgbaPng(e, entry.bytes);
                png = true;
            } else if (Names(mine, RULE_BITMAP_HEIGHT)) {
                // The header alone: the image and the mask behind it are as the record says.
                MendHeight(RecordSide(stored.record.height), entry.bytes);
            } else if (Names(mine, RULE_MASK_MISSING) || Names(mine, RULE_MASK_ALPHA_DISAGREE)) {
                MendMask(e, entry.bytes);
            }
            if (!ok) return Fail(ERROR_NOT_ENOUGH_MEMORY);
            // Sizes are compared first, so memcmp runs only over two blocks of equal length.
            const bool written = entry.bytes.size() != e.bytes.size || png != e.png ||
                                 std::memcmp(entry.bytes.data(), e.bytes.data, e.bytes.size) != 0;
            // After a height fix alone the stored record stays, because its height was the source
            // of the new value. Other rewritten bytes may have changed depth or format, so their
            // record is remade.
            if ((written && !Names(mine, RULE_BITMAP_HEIGHT)) || Names(mine, RULE_DIRECTORY_MISMATCH)) {
                ENTRYRECORD record = RecordFromEntry(e, entry.bytes, png);
                // In a cursor these two fields are the hot spot, which the remade record has
                // overwritten with planes and depth.
                if (directory.cursor) {
                    record.planes = stored.record.planes;
                    record.bitCount = stored.record.bitCount;
                }
                entry.record = record;
            }
            // Done last, so that it applies to whichever record was chosen. In a 32-pixel-wide
            // entry x = 40 becomes 31; a coordinate already inside is unchanged.
            if (directory.cursor && Names(mine, RULE_HOTSPOT_OUTSIDE)) {
                entry.record.planes = std::min<uint16_t>(entry.record.planes, static_cast<uint16_t>(e.width - 1));
                entry.record.bitCount = std::min<uint16_t>(entry.record.bitCount, static_cast<uint16_t>(e.height - 1));
            }
            kept.push_back(std::move(entry));
        }
        if (kept.empty()) return Fail(static_cast<DWORD>(-IDS_ERR_BADIMAGE));

        BYTEWRITER out;
        out.U16(0).U16(directory.cursor ? 2 : 1).U16(static_cast<uint32_t>(kept.size()));
        // Entry data starts right behind the records: with two entries at 6 + 2 x 16 = 38.
        uint64_t offset = kHeaderSize + kRecordSize * kept.size();
        for (const KEPTENTRY& k : kept) {
            const ENTRYRECORD& r = k.record;
            // Summed in 64 bits, so a file too long for the 32-bit offset fields is refused
            // instead of wrapping.
            if (offset + k.bytes.size() > UINT32_MAX) return Fail(ERROR_FILE_TOO_LARGE);
            out.U8(r.width).U8(r.height).U8(r.colorCount).U8(r.reserved).U16(r.planes).U16(r.bitCount);
            out.U32(static_cast<uint32_t>(k.bytes.size())).U32(static_cast<uint32_t>(offset));
            offset += k.bytes.size();
        }
        // Same order as the records above, which is what makes the offsets written there true.
        for (const KEPTENTRY& k : kept) out.bytes.insert(out.bytes.end(), k.bytes.begin(), k.bytes.end());
        // `fixed` changes only here, so a failure leaves it as it was; `unfixed` may already have
        // grown by then.
        fixed.swap(out.bytes);
        SetLastError(0);
        return TRUE;
    } catch (const std::bad_alloc&) {
        return Fail(ERROR_NOT_ENOUGH_MEMORY);
    }
}
