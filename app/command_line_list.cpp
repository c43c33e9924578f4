// app/command_line_list.cpp
#include "app/command_line_list.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "app/command_line_args.h"
#include "app/file_messages.h"
#include "icon/program_icons.h"
#include "imaging/file_bytes.h"
#include "imaging/file_kind.h"
#include "imaging/image_limits.h"
#include "imaging/png_header.h"
#include "model/message_ids.h"

namespace {

// Lists the images of an icon, cursor or program file as text, one line for each entry.
// ListIconFile reads the whole file, finds its kind, and walks either the first icon group of a
// program or the directory records of an icon or cursor. Describe works out each entry's size and
// depth, preferring the image data to the record, and AddLine appends the result to `out`.
// Failures and skipped entries go to `messages` instead, so the listing holds nothing but entry
// lines.
uint32_t Read32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t Read16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

struct ENTRYLINE {
    long long width, height;
    int bits;
    bool png;
    uint64_t bytes;
};

// The entry's own size and depth from its data, else its record's.
ENTRYLINE Describe(const unsigned char* data, uint64_t size, uint8_t recordWidth, uint8_t recordHeight,
                   uint16_t recordBits)
{
    // A record has one byte for each side, so 256 is stored as 0. These values stand when the data
    // is absent, too short or has an unknown header.
    ENTRYLINE line = {recordWidth ? recordWidth : 256, recordHeight ? recordHeight : 256, recordBits, false, size};
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (data && size >= 8 && std::memcmp(data, signature, 8) == 0) {
        line.png = true;
        PNGHEADER header;
        // When the header can't be read the entry still counts as PNG, with the record's size and
        // depth.
        if (ReadPngHeader(data, static_cast<size_t>(size), &header)) {
            line.width = header.width;
            line.height = header.height;
            // Bits per pixel: the depth of a sample times the samples of the colour type.
            static const int samples[7] = {1, 0, 3, 1, 2, 0, 4};
            const unsigned type = header.colorType;
            // Colour type 6 at 8 bits gives 8 * 4 = 32; types 1, 5 and those above 6 give 0.
            line.bits = type < 7 && samples[type] ? header.bitDepth * samples[type] : 0;
        }
    } else if (data && size >= 16) {
        const uint32_t headerSize = Read32(data);
        // The old 12-byte header has 16-bit sides, so its fields lie at other offsets than in the
        // 40-byte one.
        if (headerSize == 12) {
            line.width = Read16(data + 4);
            // The stored height covers the colour rows and the mask rows below them: 64 means an
            // image 32 high.
            line.height = Read16(data + 6) / 2;
            line.bits = Read16(data + 10);
        } else if (headerSize >= 40 && size >= 40) {
            line.width = static_cast<int32_t>(Read32(data + 4));
            line.height = static_cast<int32_t>(Read32(data + 8)) / 2;
            line.bits = Read16(data + 14);
        }
    }
    return line;
}

void AddLine(std::wstring& out, size_t index, const ENTRYLINE& line, const std::wstring& offset)
{
    // A 32 by 32 image of 32 bits, alone in its file, gives "0 32 32 32 BMP 4264 22".
    out += std::to_wstring(index) + L" " + std::to_wstring(line.width) + L" " + std::to_wstring(line.height) + L" " +
           std::to_wstring(line.bits) + (line.png ? L" PNG " : L" BMP ") + std::to_wstring(line.bytes) + L" " +
           offset + L"\r\n";
}

int Failure(LPCWSTR path, DWORD error, std::wstring& messages)
{
    messages += FileErrorText(path, error) + L"\r\n";
    return CLIEXIT_UNREADABLE;
}

}  // namespace

int ListIconFile(LPCWSTR path, std::wstring& out, std::wstring& messages)
{
    constexpr DWORD kBadImage = static_cast<DWORD>(-IDS_ERR_BADIMAGE);
    FILEBYTES file;
    // Failures other than the size limit become kBadImage, for which FileErrorText asks the system
    // about the path.
    if (!ReadFileBytes(path, 2 * kMaxBitmapBytes, file))
        return Failure(path, GetLastError() == ERROR_FILE_TOO_LARGE ? static_cast<DWORD>(-IDS_ERR_TOOLARGE) : kBadImage,
                       messages);
    const FILEKIND kind = DetectFileKind(file.bytes, file.size);
    if (kind == FILEKIND_PE) {
        std::vector<ICONGROUP> groups;
        ICONENTRIES icon;
        // The groups are listed first, since groups[0] is read only after that succeeded.
        if (!ListIconGroups(file.bytes, file.size, groups) || !ReadIconGroup(file.bytes, file.size, groups[0], icon))
            return Failure(path, GetLastError(), messages);
        for (size_t i = 0; i < icon.entries.size(); ++i) {
            const ICONENTRY& entry = icon.entries[i];
            AddLine(out, i,
                    Describe(entry.bytes.data, entry.bytes.size, entry.record.width, entry.record.height,
                             entry.record.bitCount),
                    L"-");
        }
        // As Add says it: the entries that could not be read are not listed.
        if (icon.refused) messages += SkippedEntriesText(path, icon.refused) + L"\r\n";
        return CLIEXIT_WRITTEN;
    }
    if (kind != FILEKIND_ICO && kind != FILEKIND_CUR) return Failure(path, kBadImage, messages);
    // The count lies at bytes 4 and 5, so the six-byte header must be there before it is read.
    if (file.size < 6) return Failure(path, kBadImage, messages);
    const uint64_t count = Read16(file.bytes + 4);
    // Three records need 6 + 16 * 3 = 54 bytes. With this check passed, every record read below
    // lies inside the file.
    if (count == 0 || 6 + 16 * count > file.size) return Failure(path, kBadImage, messages);
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* record = file.bytes + 6 + 16 * i;
        const uint64_t bytes = Read32(record + 8), offset = Read32(record + 12);
        // The offset is tested first so that the subtraction can't wrap below zero.
        const bool inside = offset <= file.size && bytes <= file.size - offset;
        // A cursor's record holds its hot spot where an icon's holds planes and bits.
        const uint16_t bits = kind == FILEKIND_CUR ? 0 : Read16(record + 6);
        // An entry that points outside the file is still listed, from its record alone.
        ENTRYLINE line = Describe(inside ? file.bytes + offset : nullptr, inside ? bytes : 0, record[0], record[1], bits);
        // Shows the size the record states, even where Describe was given 0.
        line.bytes = bytes;
        AddLine(out, i, line, std::to_wstring(offset));
    }
    return CLIEXIT_WRITTEN;
}
