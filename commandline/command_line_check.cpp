// commandline/command_line_check.cpp
#include "commandline/command_line_check.h"

#include <vector>

#include "document/failure.h"
#include "document/resource_text.h"
#include "icon/icon_entries.h"
#include "imaging/file_bytes.h"
#include "imaging/image_limits.h"
#include "resources/resource.h"

namespace {

// The largest file checked, as Add reads it.
constexpr uint64_t kMaxCheckedBytes = 2 * kMaxBitmapBytes;

std::wstring Number(uint32_t value) { return std::to_wstring(value); }

// "条目 N (W × H, D 位)", "条目 N (W × H, PNG)", "条目 N" when it could not be
// read; a frame's "第 N 帧 " before it; "文件" for the whole file.
std::wstring EntryText(const ICONFINDING& f)
{
    std::wstring entry;
    // The order matters: a negative entry has no number to show, and an entry that is not
    // described has no size or depth to show.
    if (f.entry < 0)
        entry = LoadResourceText(IDS_CHECK_WHOLEFILE);
    else if (!f.described)
        entry = FormatText(IDS_CHECK_ENTRY, {Number(static_cast<uint32_t>(f.entry))});
    else if (f.png)
        entry = FormatText(IDS_CHECK_ENTRYPNG, {Number(static_cast<uint32_t>(f.entry)), Number(f.width), Number(f.height)});
    else
        entry = FormatText(IDS_CHECK_ENTRYBMP, {Number(static_cast<uint32_t>(f.entry)), Number(f.width),
                                                Number(f.height), Number(static_cast<uint32_t>(f.bitCount))});
    // A negative frame means the finding is not about a frame. Frames count from 0 and are shown
    // from 1, so frame 0 reads as 1; entry numbers are shown as stored.
    if (f.frame < 0) return entry;
    // A finding about a whole frame names the frame alone, dropping the whole-file text chosen
    // above.
    if (f.entry < 0) return FormatText(IDS_CHECK_FRAME, {Number(static_cast<uint32_t>(f.frame) + 1)});
    return FormatText(IDS_CHECK_FRAMEENTRY, {Number(static_cast<uint32_t>(f.frame) + 1), entry});
}

// The rule's text, its values filled in.
std::wstring RuleText(const ICONFINDING& f)
{
    // Indexed by the rule's value, so the order must follow the rule enumeration. Rules with a
    // case of their own below keep their place here too, or the later ones would shift. A rule
    // added without a text would still compile and get the id 0.
    static const UINT texts[RULE_COUNT] = {
        IDS_RULE_UNREADABLE,        IDS_RULE_ENTRYOUTSIDE,   IDS_RULE_ENTRYUNREADABLE, IDS_RULE_PNGNOTRGBA,
        IDS_RULE_DIRECTORY,         IDS_RULE_BITMAPHEIGHT,   IDS_RULE_MASKMISSING,     IDS_RULE_MASKALPHA,
        IDS_RULE_DUPLICATE,         IDS_RULE_NOTSQUARE,      IDS_RULE_OVER256,         IDS_RULE_LARGEBITMAP,
        IDS_RULE_SMALLPNG,          IDS_RULE_MISSINGSIZES,   IDS_RULE_HOTSPOTOUTSIDE,  IDS_RULE_HOTSPOTS,
        IDS_RULE_ANIRATE,           IDS_RULE_ANISEQUENCE,    IDS_RULE_ANIFRAMESIZES,
    };
    std::vector<std::wstring> inserts;
    for (uint32_t i = 0; i < f.valueCount; ++i) inserts.push_back(Number(f.values[i]));
    switch (f.rule) {
    case RULE_ENTRY_OUTSIDE_FILE:
        // The third value tells the two texts apart: kNoEntry means the entry runs outside the
        // file, another value that it overlaps an entry.
        if (f.values[2] == kNoEntry) return FormatText(IDS_RULE_ENTRYOUTSIDE, inserts);
        return FormatText(IDS_RULE_ENTRYOVERLAP, inserts);
    case RULE_ENTRY_UNREADABLE: {
        // sizeof counts the closing null, so 9 - 1 = 8 characters are skipped and "ICONERR_NONE"
        // becomes "NONE". The names are plain ASCII, so widening them character by character is
        // enough.
        const std::string name = IconErrorName(static_cast<ICONERROR>(f.values[0])) + (sizeof "ICONERR_" - 1);
        return FormatText(IDS_RULE_ENTRYUNREADABLE, {std::wstring(name.begin(), name.end())});
    }
    case RULE_DIRECTORY_MISMATCH: {
        static const UINT fields[] = {IDS_CHECK_WIDTH, IDS_CHECK_HEIGHT, IDS_CHECK_BITCOUNT, IDS_CHECK_COLORCOUNT};
        // The first value is a field's index, replaced by the field's word before formatting. The
        // mask keeps the index inside the four-element table: 5 & 3 gives 1, the height.
        inserts[0] = LoadResourceText(fields[f.values[0] & 3]);
        return FormatText(IDS_RULE_DIRECTORY, inserts);
    }
    case RULE_MISSING_SIZES: {
        const std::wstring separator = LoadResourceText(IDS_CHECK_LISTSEPARATOR);
        std::wstring sides;
        // However many sides are missing, they become one insert, with the separator before each
        // but the first: 16, 32 and 48 give two separators.
        for (uint32_t i = 0; i < f.valueCount; ++i) sides += (i ? separator : L"") + Number(f.values[i]);
        return FormatText(IDS_RULE_MISSINGSIZES, {sides});
    }
    default: return FormatText(texts[f.rule], inserts);
    }
}

// Leaves out the line break, so that UnfixedFindingLine can set the line inside another text and
// end it afterwards.
std::wstring LineText(const std::wstring& path, const ICONFINDING& f)
{
    const std::string rule = CheckRuleId(f.rule);
    return FormatText(IDS_CHECK_LINE, {path, EntryText(f), std::wstring(rule.begin(), rule.end()), RuleText(f)});
}

}  // namespace

std::wstring FindingLine(const std::wstring& path, const ICONFINDING& finding)
{
    return LineText(path, finding) + L"\r\n";
}

std::wstring UnfixedFindingLine(const std::wstring& path, const ICONFINDING& finding)
{
    return FormatText(IDS_CHECK_NOTFIXED, {LineText(path, finding)}) + L"\r\n";
}

int CheckFilesFromCommandLine(const CLIREQUEST& request, std::wstring& out, std::wstring& messages)
{
    // Carries over from file to file: one finding anywhere decides the exit code, even if the
    // files after it have none.
    bool found = false;
    for (const CLIIMAGE& image : request.images) {
        // Declared inside the loop so that each file starts with no findings and none is written
        // twice.
        std::vector<ICONFINDING> findings;
        FILEBYTES file;
        if (!ReadFileBytes(image.path.c_str(), kMaxCheckedBytes, file)) {
            // A file that can't be read is a finding too, with the system's reason.
            out += FormatText(IDS_CHECK_LINE, {image.path, LoadResourceText(IDS_CHECK_WHOLEFILE),
                                               L"unreadable", ReasonText(LastErrorOrNoMemory())}) + L"\r\n";
            found = true;
            // An unreadable file does not end the check; the files after it still get their lines.
            continue;
        }
        // A failure here is the check's own, not a finding, so it ends the whole run. Lines
        // already appended to `out` for earlier files stay there.
        if (!CheckFileBytes({file.bytes, file.size}, findings)) {
            messages += FailureText(ReasonFailure(LastErrorOrNoMemory())) + L"\r\n";
            return CLIEXIT_NOT_WRITTEN;
        }
        for (const ICONFINDING& finding : findings) out += FindingLine(image.path, finding);
        found = found || !findings.empty();
    }
    return found ? CLIEXIT_FOUND : CLIEXIT_WRITTEN;
}
