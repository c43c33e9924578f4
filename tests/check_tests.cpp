// tests/check_tests.cpp - the checker's rules on planted faults, one a rule;
// --fix's files checked again, loaded by the system and compared byte for byte
// with the original's unflagged entries; the icons the program writes found
// clean; --check's lines and exit codes; and the findings over real files.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "commandline/command_line_args.h"
#include "commandline/command_line_build.h"
#include "commandline/command_line_check.h"
#include "icon/icon_check.h"
#include "icon/icon_fix.h"
#include "icon/icon_reader.h"
#include "model/icon_item.h"
#include "support/bitmaps.h"
#include "support/hand_icons.h"
#include "support/icon_samples.h"
#include "support/test_support.h"

namespace {

using BYTES = std::vector<unsigned char>;

// One entry of a file: its record's first eight bytes and its data.
struct PART {
    unsigned char record[8];
    BYTES data;
};

std::vector<PART> SplitIcon(const BYTES& file)
{
    std::vector<PART> parts;
    const uint16_t count = GetU16(file.data() + 4);
    for (uint16_t i = 0; i < count; ++i) {
        const unsigned char* r = file.data() + 6 + 16 * i;
        PART part;
        std::memcpy(part.record, r, 8);
        const uint32_t size = GetU32(r + 8), offset = GetU32(r + 12);
        part.data.assign(file.begin() + offset, file.begin() + offset + size);
        parts.push_back(part);
    }
    return parts;
}

BYTES JoinIcon(const std::vector<PART>& parts, uint16_t type = 1)
{
    BYTES file = {0, 0, static_cast<unsigned char>(type), 0, static_cast<unsigned char>(parts.size()), 0};
    uint32_t offset = static_cast<uint32_t>(6 + 16 * parts.size());
    for (const PART& p : parts) {
        file.insert(file.end(), p.record, p.record + 8);
        for (uint32_t v : {static_cast<uint32_t>(p.data.size()), offset})
            for (int i = 0; i < 4; ++i) file.push_back(static_cast<unsigned char>(v >> (8 * i)));
        offset += static_cast<uint32_t>(p.data.size());
    }
    for (const PART& p : parts) file.insert(file.end(), p.data.begin(), p.data.end());
    return file;
}

// The program's own entries: 256 as PNG, 48, 32, 24 and 16 as 32-bit bitmaps with alpha.
std::vector<PART> CleanParts()
{
    SAMPLEITEMS items;
    items.Add(MakePatternImage(256, 256, 32), MODE_ALPHA, ITEM_EMBED_PNG);
    for (int side : {48, 32, 24, 16}) items.Add(MakePatternImage(side, side, 32), MODE_ALPHA);
    return SplitIcon(WriteItemsAsIcon(items.list));
}

PART ProgramEntry(HBITMAP image, int mode, uint32_t flags = 0)
{
    SAMPLEITEMS items;
    items.Add(image, mode, flags);
    return SplitIcon(WriteItemsAsIcon(items.list))[0];
}

void SetHotspot(PART& part, int x, int y)
{
    part.record[4] = static_cast<unsigned char>(x), part.record[5] = static_cast<unsigned char>(x >> 8);
    part.record[6] = static_cast<unsigned char>(y), part.record[7] = static_cast<unsigned char>(y >> 8);
}

void Chunk(BYTES& out, const char* id, const BYTES& data)
{
    out.insert(out.end(), id, id + 4);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(data.size() >> (8 * i)));
    out.insert(out.end(), data.begin(), data.end());
    if (data.size() & 1) out.push_back(0);
}

BYTES Words(const std::vector<uint32_t>& words)
{
    BYTES out;
    for (uint32_t w : words)
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(w >> (8 * i)));
    return out;
}

// An animated cursor of the frames' cursor files: the header's rate, then
// per-step rates and a sequence when given.
BYTES MakeAni(const std::vector<BYTES>& frames, uint32_t rate, const std::vector<uint32_t>& rates = {},
              const std::vector<uint32_t>& sequence = {})
{
    const uint32_t steps = static_cast<uint32_t>(sequence.empty() ? frames.size() : sequence.size());
    BYTES form = {'A', 'C', 'O', 'N'};
    Chunk(form, "anih", Words({36, static_cast<uint32_t>(frames.size()), steps, 0, 0, 0, 0, rate,
                               1u | (sequence.empty() ? 0u : 2u)}));
    if (!rates.empty()) Chunk(form, "rate", Words(rates));
    if (!sequence.empty()) Chunk(form, "seq ", Words(sequence));
    BYTES list = {'f', 'r', 'a', 'm'};
    for (const BYTES& frame : frames) Chunk(list, "icon", frame);
    Chunk(form, "LIST", list);
    BYTES file;
    Chunk(file, "RIFF", form);
    return file;
}

std::vector<ICONFINDING> Check(const BYTES& file)
{
    std::vector<ICONFINDING> findings;
    EXPECT_TRUE(CheckFileBytes({file.data(), file.size()}, findings));
    return findings;
}

std::string Ids(const std::vector<ICONFINDING>& findings)
{
    std::string ids;
    for (const ICONFINDING& f : findings) ids += std::string(ids.empty() ? "" : " ") + CheckRuleId(f.rule);
    return ids;
}

// A planted fault: the file, the rule it breaks, and the entry it names (-1: the file).
struct FAULT {
    const char* name;
    BYTES file;
    CHECKRULE rule;
    int32_t entry;
    int32_t frame = -1;
};

std::vector<FAULT> PlantedFaults()
{
    const std::vector<PART> clean = CleanParts();
    std::vector<FAULT> faults;
    auto add = [&](const char* name, const std::vector<PART>& parts, CHECKRULE rule, int32_t entry) {
        faults.push_back({name, JoinIcon(parts), rule, entry});
    };

    faults.push_back({"unreadable", {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'c', 'o', 'n'}, RULE_UNREADABLE, -1});
    {
        std::vector<PART> p = clean;
        p.push_back(clean[4]);
        p.back().record[0] = 20, p.back().record[1] = 20;
        BYTES file = JoinIcon(p);
        Put32(file, 6 + 16 * 5 + 12, static_cast<uint32_t>(file.size()) - 10);  // runs past the end
        faults.push_back({"entry-outside-file: past the end", file, RULE_ENTRY_OUTSIDE_FILE, 5});
    }
    {
        std::vector<PART> p = clean;
        p.push_back(clean[1]);
        BYTES file = JoinIcon(p);
        Put32(file, 6 + 16 * 5 + 8, GetU32(file.data() + 6 + 16 * 1 + 8));
        Put32(file, 6 + 16 * 5 + 12, GetU32(file.data() + 6 + 16 * 1 + 12));  // entry 1's own bytes
        file.resize(file.size() - clean[1].data.size());
        faults.push_back({"entry-outside-file: overlapping", file, RULE_ENTRY_OUTSIDE_FILE, 5});
    }
    {
        std::vector<PART> p = clean;
        PART broken = clean[4];
        Put32(broken.data, 0, 41);  // neither a core nor an info header
        p.push_back(broken);
        add("entry-unreadable", p, RULE_ENTRY_UNREADABLE, 5);
    }
    {
        std::vector<PART> p = clean;
        p[0].data = RampPng(256, 256, 24);  // RGB, no alpha
        add("png-not-rgba", p, RULE_PNG_NOT_RGBA, 0);
    }
    {
        std::vector<PART> p = clean;
        p[2].record[6] = 0;  // bit count 0
        add("directory-mismatch: bit count 0", p, RULE_DIRECTORY_MISMATCH, 2);
        p = clean;
        p[0].record[6] = 0;
        add("directory-mismatch: PNG without bit count", p, RULE_DIRECTORY_MISMATCH, 0);
        p = clean;
        p[1].record[0] = 47;
        add("directory-mismatch: width", p, RULE_DIRECTORY_MISMATCH, 1);
    }
    {
        std::vector<PART> p = clean;
        Put32(p[4].data, 8, 16);  // the image's height, not twice it
        add("bitmap-height", p, RULE_BITMAP_HEIGHT, 4);
    }
    {
        std::vector<PART> p = clean;
        p[3].data.resize(p[3].data.size() - 4 * 24);  // 24 mask rows of 4 bytes
        add("mask-missing", p, RULE_MASK_MISSING, 3);
    }
    {
        std::vector<PART> p = clean;
        for (size_t i = p[2].data.size() - 4 * 32; i < p[2].data.size(); ++i) p[2].data[i] ^= 0xFF;
        add("mask-alpha-disagree", p, RULE_MASK_ALPHA_DISAGREE, 2);
    }
    {
        std::vector<PART> p = clean;
        p.push_back(clean[1]);
        add("duplicate-entry", p, RULE_DUPLICATE_ENTRY, 5);
    }
    {
        std::vector<PART> p = clean;
        p.push_back(ProgramEntry(MakePatternImage(32, 16, 32), MODE_ALPHA));
        add("not-square", p, RULE_NOT_SQUARE, 5);
        p = clean;
        p.push_back(ProgramEntry(MakePatternImage(300, 300, 32), MODE_ALPHA, ITEM_EMBED_PNG));
        add("over-256", p, RULE_OVER_256, 5);
    }
    {
        std::vector<PART> p = clean;
        p[0] = ProgramEntry(MakePatternImage(256, 256, 32), MODE_ALPHA);  // as a bitmap
        add("large-bitmap", p, RULE_LARGE_BITMAP, 0);
        p = clean;
        p[1] = ProgramEntry(MakePatternImage(48, 48, 32), MODE_ALPHA, ITEM_EMBED_PNG);
        add("small-png", p, RULE_SMALL_PNG, 1);
        p = clean;
        p.erase(p.begin() + 3);  // no 24
        add("missing-sizes", p, RULE_MISSING_SIZES, -1);
    }
    {
        std::vector<PART> p = {clean[2]};
        SetHotspot(p[0], 40, 3);
        faults.push_back({"hotspot-outside", JoinIcon(p, 2), RULE_HOTSPOT_OUTSIDE, 0});
        p = {clean[2], clean[4]};
        SetHotspot(p[0], 8, 8);
        SetHotspot(p[1], 12, 4);  // 16 x 16: (4, 4) would be the same place
        faults.push_back({"hotspots-disagree", JoinIcon(p, 2), RULE_HOTSPOTS_DISAGREE, 1});
    }
    {
        std::vector<PART> a = {clean[2]}, b = {clean[1]};
        SetHotspot(a[0], 3, 3);
        SetHotspot(b[0], 3, 3);
        const BYTES first = JoinIcon(a, 2), other = JoinIcon(b, 2);
        faults.push_back({"ani-rate-zero", MakeAni({first, first}, 6, {6, 0}), RULE_ANI_RATE_ZERO, -1});
        faults.push_back({"ani-sequence-outside", MakeAni({first, first}, 6, {}, {0, 1, 2}), RULE_ANI_SEQUENCE_OUTSIDE, -1});
        faults.push_back({"ani-frame-sizes", MakeAni({first, other}, 6), RULE_ANI_FRAME_SIZES, -1, 1});
    }
    return faults;
}

// The entries of an icon or cursor file whose bytes no finding names.
std::vector<BYTES> UnflaggedEntries(const BYTES& file, const std::vector<ICONFINDING>& findings)
{
    std::vector<BYTES> kept;
    const std::vector<PART> parts = SplitIcon(file);
    for (size_t i = 0; i < parts.size(); ++i)
        if (std::none_of(findings.begin(), findings.end(),
                         [i](const ICONFINDING& f) { return f.entry == static_cast<int32_t>(i); }))
            kept.push_back(parts[i].data);
    return kept;
}

// Every entry of an icon or cursor file made into an icon or cursor by the system's loader.
void ExpectSystemLoadsEveryEntry(const BYTES& file, const char* name)
{
    const bool cursor = file[2] == 2;
    for (const PART& p : SplitIcon(file)) {
        BYTES resource = p.data;
        if (cursor) resource.insert(resource.begin(), p.record + 4, p.record + 8);  // the hot spot before the entry
        HICON icon = CreateIconFromResourceEx(resource.data(), static_cast<DWORD>(resource.size()), !cursor,
                                              0x00030000, 0, 0, LR_DEFAULTCOLOR);
        EXPECT_NE(icon, nullptr) << name;
        if (icon) DestroyIcon(icon);
    }
}

// The 32-bit pixels of a read entry's picture, bottom row first.
std::vector<uint32_t> Pixels(const ICONENTRY& e)
{
    DIBSECTION section = {};
    GetObjectW(e.image, sizeof section, &section);
    const uint32_t* bits = static_cast<const uint32_t*>(section.dsBm.bmBits);
    return std::vector<uint32_t>(bits, bits + static_cast<size_t>(e.width) * e.height);
}

// Each entry of the mended file draws as the entry of its size did before,
// every pixel: the same alpha, the same colour where it shows.
void ExpectDrawnAsBefore(const BYTES& before, const BYTES& after)
{
    ICONENTRIES old, mended;
    ReadIconBytes(before.data(), before.size(), old);
    ASSERT_TRUE(ReadIconBytes(after.data(), after.size(), mended));
    for (const ICONENTRY& e : mended.entries) {
        const auto match = std::find_if(old.entries.begin(), old.entries.end(), [&](const ICONENTRY& o) {
            return o.width == e.width && o.height == e.height;
        });
        if (match == old.entries.end()) continue;
        const std::vector<uint32_t> a = Pixels(*match), b = Pixels(e);
        size_t differ = 0;
        for (size_t i = 0; i < a.size(); ++i)
            if ((a[i] >> 24) != (b[i] >> 24) || ((a[i] >> 24) != 0 && a[i] != b[i])) ++differ;
        EXPECT_EQ(differ, 0u) << e.width << " x " << e.height;
    }
}

// The mended file and the pictures Wine draws of it (per entry: width, height,
// bits, then RGBA top row first), for check_icon_readers.py to compare Pillow's
// and icotool's readings with.
void KeepForOtherReaders(const BYTES& file, const std::wstring& name)
{
    const std::wstring folder = BinaryPath(L"check-readers");
    CreateDirectoryW(folder.c_str(), nullptr);
    const bool cursor = file[2] == 2;
    ASSERT_TRUE(WriteWholeFile(folder + L"\\" + name + (cursor ? L".cur" : L".ico"), file.data(), file.size()));
    ICONENTRIES icon;
    ASSERT_TRUE(ReadIconBytes(file.data(), file.size(), icon));
    BYTES expect;
    for (const ICONENTRY& e : icon.entries) {
        const uint32_t bits = e.png ? 32 : static_cast<uint32_t>(e.bitCount);
        for (uint32_t v : {static_cast<uint32_t>(e.width), static_cast<uint32_t>(e.height), bits})
            for (int k = 0; k < 4; ++k) expect.push_back(static_cast<unsigned char>(v >> (8 * k)));
        const std::vector<uint32_t> pixels = Pixels(e);
        for (int row = e.height - 1; row >= 0; --row)
            for (int x = 0; x < e.width; ++x)
                for (int shift : {16, 8, 0, 24})
                    expect.push_back(static_cast<unsigned char>(pixels[static_cast<size_t>(row) * e.width + x] >> shift));
    }
    ASSERT_TRUE(WriteWholeFile(folder + L"\\" + name + L".expect", expect.data(), expect.size()));
}

// Files for the readers that are not ours (check_icon_readers.py's way): in the build folder.
std::wstring FixedFolder()
{
    const std::wstring folder = BinaryPath(L"check-fixed");
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

TEST(CheckRules, EachPlantedFaultIsFoundByItsRuleAndFixMendsIt)
{
    int n = 0;
    for (const FAULT& fault : PlantedFaults()) {
        SCOPED_TRACE(fault.name);
        const std::vector<ICONFINDING> findings = Check(fault.file);
        const auto found = std::find_if(findings.begin(), findings.end(), [&](const ICONFINDING& f) {
            return f.rule == fault.rule && f.entry == fault.entry && f.frame == fault.frame;
        });
        EXPECT_NE(found, findings.end()) << Ids(findings);
        // Only the planted fault, and for an overlap the duplicate it also is.
        for (const ICONFINDING& f : findings)
            EXPECT_TRUE(f.rule == fault.rule || (fault.rule == RULE_ENTRY_OUTSIDE_FILE && f.rule == RULE_DUPLICATE_ENTRY))
                << Ids(findings);
        if (fault.rule == RULE_UNREADABLE || fault.file[0] == 'R') continue;  // no icon or cursor to mend

        BYTES fixed;
        std::vector<ICONFINDING> unfixed;
        ASSERT_TRUE(FixIconFileBytes({fault.file.data(), fault.file.size()}, fixed, unfixed));
        if (!CheckRuleFixable(fault.rule)) {
            EXPECT_EQ(Ids(unfixed), CheckRuleId(fault.rule));
            continue;
        }
        EXPECT_TRUE(unfixed.empty()) << Ids(unfixed);
        EXPECT_EQ(Ids(Check(fixed)), "");
        // Every entry no finding names is in the mended file as it was.
        const std::vector<PART> after = SplitIcon(fixed);
        for (const BYTES& entry : UnflaggedEntries(fault.file, findings))
            EXPECT_TRUE(std::any_of(after.begin(), after.end(), [&](const PART& p) { return p.data == entry; }));
        ExpectSystemLoadsEveryEntry(fixed, fault.name);
        // A header's height mended draws the whole image where half was drawn before.
        if (fault.rule != RULE_BITMAP_HEIGHT) ExpectDrawnAsBefore(fault.file, fixed);
        KeepForOtherReaders(fixed, L"fixed-" + std::to_wstring(n++));
    }
}

TEST(CheckRules, IdsAreStableAndFindingsNameTheirEntry)
{
    EXPECT_STREQ(CheckRuleId(RULE_UNREADABLE), "unreadable");
    EXPECT_STREQ(CheckRuleId(RULE_MASK_ALPHA_DISAGREE), "mask-alpha-disagree");
    EXPECT_STREQ(CheckRuleId(RULE_ANI_FRAME_SIZES), "ani-frame-sizes");
    std::vector<PART> p = CleanParts();
    p[2].record[6] = 0;
    const BYTES file = JoinIcon(p);
    const std::vector<ICONFINDING> findings = Check(file);
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(FindingLine(L"a.ico", findings[0]),
              L"a.ico: 条目 2 (32 × 32, 32 位): directory-mismatch: 目录中的位深是 0，条目自身是 32\r\n");
    ICONFINDING frameEntry = findings[0];
    frameEntry.frame = 1;
    frameEntry.png = true;
    EXPECT_EQ(FindingLine(L"b.ani", frameEntry).rfind(L"b.ani: 第 2 帧 条目 2 (32 × 32, PNG): directory-mismatch: ", 0), 0u);
}

// Damaged files of every kind the readers survive, and the planted faults,
// each ending where an inaccessible page begins: the checker and the fix read
// nothing past them and end. An animated cursor's header may count four
// billion steps without chunks to match.
TEST(CheckRules, DamagedFilesAreCheckedAndMendedWithinTheirBytes)
{
    std::vector<BYTES> files;
    for (const HOSTILEICON& h : HostileIcons()) files.push_back(h.file);
    for (const FAULT& f : PlantedFaults()) files.push_back(f.file);
    std::vector<PART> frame = {CleanParts()[2]};
    BYTES ani = MakeAni({JoinIcon(frame, 2)}, 6);
    Put32(ani, 28, 0xFFFFFFFFu);  // the header's step count ("RIFF", size, "ACON", "anih", size, its size, frames)
    Put32(ani, 52, 3);            // its flags: frames are cursors, in a sequence (whose chunk is missing)
    files.push_back(ani);
    size_t largest = 0;
    for (const BYTES& f : files) largest = std::max(largest, f.size());
    GUARDEDBYTES guarded(largest);
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(i);
        for (size_t cut : {files[i].size(), files[i].size() / 2, files[i].size() * 9 / 10}) {
            const BYTES bytes(files[i].begin(), files[i].begin() + cut);
            const unsigned char* at = guarded.Place(bytes);
            std::vector<ICONFINDING> findings, unfixed;
            EXPECT_TRUE(CheckFileBytes({at, bytes.size()}, findings));
            BYTES fixed;
            if (bytes.size() > 2 && bytes[0] == 0) FixIconFileBytes({at, bytes.size()}, fixed, unfixed);
        }
    }
    std::vector<ICONFINDING> findings;
    EXPECT_TRUE(CheckFileBytes({ani.data(), ani.size()}, findings));
    EXPECT_EQ(Ids(findings), "unreadable");
}

// The icons the program writes with its own settings: every mode over all
// sizes, a cursor's sizes and an animated cursor's frames.
TEST(CheckRules, TheProgramsOwnIconsHaveNoFinding)
{
    const std::wstring folder = FixedFolder();
    const std::wstring rgba = folder + L"\\rgba.png", rgb = folder + L"\\rgb.bmp", mask = folder + L"\\mask.bmp",
                       palette = folder + L"\\palette.bmp";
    const BYTES rgbaPng = RampPng(256, 256, 32), rgbBmp = RampBmp(256, 256, 24), paletteBmp = RampBmp(256, 256, 8);
    ASSERT_TRUE(WriteWholeFile(rgba, rgbaPng.data(), rgbaPng.size()));
    ASSERT_TRUE(WriteWholeFile(rgb, rgbBmp.data(), rgbBmp.size()));
    ASSERT_TRUE(WriteWholeFile(mask, rgbBmp.data(), rgbBmp.size()));
    ASSERT_TRUE(WriteWholeFile(palette, paletteBmp.data(), paletteBmp.size()));
    const std::wstring ico = folder + L"\\own.ico", cur = folder + L"\\own.cur", ani = folder + L"\\own.ani";
    const std::vector<std::vector<std::wstring>> commands = {
        {L"--output", ico, L"--sizes", L"all", rgba},
        {L"--output", ico, L"--sizes", L"all", rgb},
        {L"--output", ico, L"--sizes", L"all", palette},
        {L"--output", ico, L"--sizes", L"windows", L"--alpha", rgba},
        {L"--output", ico, L"--sizes", L"all", L"--opaque", rgba},
        {L"--output", ico, L"--sizes", L"all", L"--corner", L"top-left", rgb},
        {L"--output", ico, L"--sizes", L"all", L"--corner", L"bottom-right", palette},
        {L"--output", ico, L"--sizes", L"all", L"--color", L"#FFFFFF", rgb},
        {L"--output", ico, L"--sizes", L"all", L"--mask", mask, rgb},
        {L"--output", ico, L"--sizes", L"all", L"--mask", mask, rgba},
        {L"--output", cur, L"--sizes", L"cursor", L"--hotspot", L"100,37", rgba},
        {L"--output", cur, L"--hotspot", L"5,3", rgb},
        {L"--output", ani, L"--sizes", L"cursor", L"--hotspot", L"5,3", rgba, rgb},
    };
    for (const std::vector<std::wstring>& command : commands) {
        std::wstring said;
        for (const std::wstring& a : command) said += a + L" ";
        SCOPED_TRACE(Utf8(said));
        CLIREQUEST request;
        FAILURE failure;
        ASSERT_TRUE(ParseCommandLine(command, request, failure));
        std::wstring messages;
        ASSERT_EQ(BuildIconFromCommandLine(request, messages), CLIEXIT_WRITTEN) << Utf8(messages);
        const std::vector<ICONFINDING> findings = Check(ReadWholeFile(request.output));
        std::wstring lines;
        for (const ICONFINDING& f : findings) lines += FindingLine(request.output, f);
        EXPECT_TRUE(findings.empty()) << Utf8(lines);
    }
}

TEST(CheckCommandLine, LinesExitCodesAndFixThroughTheDocument)
{
    const std::wstring folder = FixedFolder();
    std::vector<PART> parts = CleanParts();
    const BYTES clean = JoinIcon(parts);
    parts[2].record[6] = 0;                                                     // directory-mismatch: fixed
    for (size_t i = parts[3].data.size() - 4 * 24; i < parts[3].data.size(); ++i) parts[3].data[i] ^= 0xFF;  // mask
    parts.push_back(ProgramEntry(MakePatternImage(32, 16, 32), MODE_ALPHA));   // not-square: stays
    const BYTES broken = JoinIcon(parts);
    const std::wstring good = folder + L"\\good.ico", bad = folder + L"\\broken.ico", fixed = folder + L"\\fixed.ico";
    ASSERT_TRUE(WriteWholeFile(good, clean.data(), clean.size()));
    ASSERT_TRUE(WriteWholeFile(bad, broken.data(), broken.size()));

    CLIREQUEST request;
    FAILURE failure;
    EXPECT_FALSE(ParseCommandLine({L"--check"}, request, failure));
    EXPECT_FALSE(ParseCommandLine({L"--output", fixed, L"--check", good}, request, failure));
    EXPECT_TRUE(IsCommandLineRequest({L"--check", good}));

    std::wstring out, messages;
    ASSERT_TRUE(ParseCommandLine({L"--check", good}, request, failure));
    EXPECT_EQ(CheckFilesFromCommandLine(request, out, messages), CLIEXIT_WRITTEN);
    EXPECT_EQ(out, L"");
    ASSERT_TRUE(ParseCommandLine({L"--check", good, bad, folder + L"\\missing.ico"}, request, failure));
    EXPECT_EQ(CheckFilesFromCommandLine(request, out, messages), CLIEXIT_FOUND);
    EXPECT_NE(out.find(bad + L": 条目 2 (32 × 32, 32 位): directory-mismatch: "), std::wstring::npos) << Utf8(out);
    EXPECT_NE(out.find(bad + L": 条目 3 (24 × 24, 32 位): mask-alpha-disagree: "), std::wstring::npos) << Utf8(out);
    EXPECT_NE(out.find(bad + L": 条目 5 (32 × 16, 32 位): not-square: "), std::wstring::npos) << Utf8(out);
    EXPECT_NE(out.find(folder + L"\\missing.ico: 文件: unreadable: "), std::wstring::npos) << Utf8(out);
    EXPECT_EQ(std::count(out.begin(), out.end(), L'\n'), 4);

    // --fix through the document: the mended entries written mended, the others as they were.
    ASSERT_TRUE(ParseCommandLine({L"--output", fixed, L"--fix", bad}, request, failure));
    messages.clear();
    ASSERT_EQ(BuildIconFromCommandLine(request, messages), CLIEXIT_WRITTEN) << Utf8(messages);
    EXPECT_NE(messages.find(L"not-square"), std::wstring::npos) << Utf8(messages);
    EXPECT_EQ(messages.find(L"mask-alpha-disagree"), std::wstring::npos) << Utf8(messages);
    const BYTES written = ReadWholeFile(fixed);
    EXPECT_EQ(Ids(Check(written)), "not-square");
    const std::vector<PART> after = SplitIcon(written), before = SplitIcon(broken);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i : {0, 1, 4, 5}) {
        EXPECT_EQ(after[i].data, before[i].data) << i;
        EXPECT_EQ(0, std::memcmp(after[i].record, before[i].record, 8)) << i;
    }
    EXPECT_EQ(after[2].data, before[2].data);  // the record alone was mended
    EXPECT_EQ(after[2].record[6], 32);
    EXPECT_NE(after[3].data, before[3].data);
    EXPECT_EQ(after[3].data, SplitIcon(clean)[3].data);  // the mask from the alpha is the program's own
}

// The real files at hand: Wine's programs and libraries, and the icons,
// cursors and animated cursors in the corpus folder (the Debian packages'
// and their tests' files that the set-up gathered); each read without a
// failure, and how many are clean and found with each rule printed.
TEST(CheckRules, RealFilesAreCheckedAndCounted)
{
    std::vector<std::wstring> files = WineProgramPaths();
    const std::wstring corpus = BinaryPath(L"..\\deps\\check-corpus");
    for (const wchar_t* pattern : {L"*.ico", L"*.cur", L"*.ani", L"*.exe", L"*.dll"})
        for (const std::wstring& name : ListFiles(corpus, pattern)) files.push_back(name);
    std::map<std::string, int> perRule;
    int clean = 0;
    for (const std::wstring& path : files) {
        const BYTES bytes = ReadWholeFile(path);
        std::vector<ICONFINDING> findings;
        ASSERT_TRUE(CheckFileBytes({bytes.data(), bytes.size()}, findings)) << Utf8(path);
        std::map<std::string, bool> rules;
        for (const ICONFINDING& f : findings) rules[CheckRuleId(f.rule)] = true;
        for (const auto& r : rules) ++perRule[r.first];
        if (findings.empty()) ++clean;
        // A file the checker flags for its entries is still read by --fix, unless nothing of it can be kept.
        if (bytes.size() > 4 && bytes[0] == 0 && bytes[1] == 0 && !rules.count("unreadable")) {
            BYTES fixed;
            std::vector<ICONFINDING> unfixed;
            if (FixIconFileBytes({bytes.data(), bytes.size()}, fixed, unfixed)) {
                std::vector<ICONFINDING> again;
                ASSERT_TRUE(CheckFileBytes({fixed.data(), fixed.size()}, again));
                for (const ICONFINDING& f : again) EXPECT_FALSE(CheckRuleFixable(f.rule)) << Utf8(path) << " " << CheckRuleId(f.rule);
            }
        }
    }
    std::printf("real files: %zu, clean %d\n", files.size(), clean);
    for (const auto& r : perRule) std::printf("  %-22s %d files\n", r.first.c_str(), r.second);
    EXPECT_GT(files.size(), 0u);
}

// Pictavor.com itself: its exit code, with its standard output into a file.
DWORD RunConsoleProgram(const std::vector<std::wstring>& arguments, const std::wstring& output)
{
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE out = CreateFileW(output.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
    if (out == INVALID_HANDLE_VALUE) return 0xDEAD;
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = out;
    startup.hStdError = out;
    std::wstring line = L"\"" + BinaryPath(L"Pictavor.com") + L"\"";
    for (const std::wstring& a : arguments) line += L" \"" + a + L"\"";
    PROCESS_INFORMATION process = {};
    DWORD code = 0xDEAD;
    if (CreateProcessW(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
        if (WaitForSingleObject(process.hProcess, 120000) == WAIT_OBJECT_0) GetExitCodeProcess(process.hProcess, &code);
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    }
    CloseHandle(out);
    return code;
}

TEST(CheckCommandLine, TheProgramExitsWithFourOnAFindingAndZeroWithout)
{
    const std::wstring folder = FixedFolder();
    const BYTES clean = JoinIcon(CleanParts());
    std::vector<PART> parts = CleanParts();
    parts[0].data = RampPng(256, 256, 24);
    const BYTES broken = JoinIcon(parts);
    const std::wstring good = folder + L"\\run-good.ico", bad = folder + L"\\run-bad.ico",
                       said = folder + L"\\run.txt";
    ASSERT_TRUE(WriteWholeFile(good, clean.data(), clean.size()));
    ASSERT_TRUE(WriteWholeFile(bad, broken.data(), broken.size()));
    EXPECT_EQ(RunConsoleProgram({L"--check", good}, said), 0u);
    EXPECT_TRUE(ReadWholeFile(said).empty());
    EXPECT_EQ(RunConsoleProgram({L"--check", good, bad}, said), 4u);
    const BYTES text = ReadWholeFile(said);
    EXPECT_EQ(FromUtf8(std::string(text.begin(), text.end())),
              bad + L": 条目 0 (256 × 256, PNG): png-not-rgba: PNG 不是 8 位 RGBA（位深 8，颜色类型 2），"
                    L"Windows 的图片查看器显示为空白\r\n");
    EXPECT_EQ(RunConsoleProgram({L"--check"}, said), 1u);
}

}  // namespace
