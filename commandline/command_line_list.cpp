// commandline/command_line_list.cpp
#include "commandline/command_line_list.h"

#include <cstdint>
#include <vector>

#include "commandline/command_line_args.h"
#include "document/add_file.h"
#include "document/failure.h"
#include "document/write_program.h"
#include "document/read_added_file.h"
#include "document/resource_text.h"
#include "icon/icon_reader.h"
#include "imaging/png_header.h"
#include "resources/resource.h"

namespace {

struct ENTRYLINE {
    long long width, height;
    int bits;
    bool png;
    uint64_t bytes;
};

// A read entry's own size and depth: its header's, or its PNG's.
ENTRYLINE Describe(const ICONENTRY& entry)
{
    ENTRYLINE line = {entry.width, entry.height, entry.bitCount, entry.png, entry.bytes.size};
    PNGHEADER header;
    if (entry.png && ReadPngHeader(entry.bytes.data, entry.bytes.size, &header)) {
        // Bits per pixel: the depth of a sample times the samples of the colour type.
        static const int samples[7] = {1, 0, 3, 1, 2, 0, 4};
        const unsigned type = header.colorType;
        line.bits = type < 7 && samples[type] ? header.bitDepth * samples[type] : 0;
    }
    return line;
}

// An entry's line; a cursor's ends with its hot spot.
void AddLine(std::wstring& out, size_t index, const ENTRYLINE& line, const std::wstring& offset,
             const ICONENTRY* cursor = nullptr)
{
    out += std::to_wstring(index) + L" " + std::to_wstring(line.width) + L" " + std::to_wstring(line.height) + L" " +
           std::to_wstring(line.bits) + (line.png ? L" PNG " : L" BMP ") + std::to_wstring(line.bytes) + L" " + offset;
    if (cursor) out += L" " + std::to_wstring(cursor->hotspotX) + L"," + std::to_wstring(cursor->hotspotY);
    out += L"\r\n";
}

// The line of an entry Add skips: its index and why, by the error's name.
void AddRefusedLine(std::wstring& out, size_t index, ICONERROR why)
{
    const std::string name = IconErrorName(why) + (sizeof "ICONERR_" - 1);
    out += FormatText(IDS_CLI_REFUSEDENTRY, {std::to_wstring(index), std::wstring(name.begin(), name.end())}) + L"\r\n";
}

void Tell(std::wstring& messages, const FAILURE& failure) { messages += FailureText(failure) + L"\r\n"; }

int Failure(const FAILURE& failure, std::wstring& messages)
{
    Tell(messages, failure);
    return CLIEXIT_UNREADABLE;
}

// A file Add reads whose entries the listing can't match to its directory.
int NotAnImage(LPCWSTR path, std::wstring& messages)
{
    return Failure(SubjectFailure(IDS_ERR_NOTANIMAGE, SUBJECT_FILE, path), messages);
}

// The lines of the icon or cursor file `bytes`, whose entries Add's reader
// read into `icon`: each entry's, or why Add skips it. FALSE when the two disagree.
bool AddEntryLines(BYTESPAN bytes, const ICONENTRIES& icon, bool cursor, std::wstring& out)
{
    ICONDIRECTORY directory;
    if (ReadIconDirectory(bytes, &directory) != ICONERR_NONE || icon.outcomes.size() != directory.count) return false;
    size_t next = 0;
    for (uint32_t i = 0; i < directory.count; ++i) {
        if (icon.outcomes[i] != ICONERR_NONE) {
            AddRefusedLine(out, i, icon.outcomes[i]);
            continue;
        }
        const ICONFILERECORD record = GetIconFileRecord(directory, i);
        const ICONENTRY& entry = icon.entries[next++];
        AddLine(out, i, Describe(entry), std::to_wstring(record.offset), cursor ? &entry : nullptr);
    }
    return true;
}

}  // namespace

int ListIconFile(LPCWSTR path, std::wstring& out, std::wstring& messages, const std::wstring& group)
{
    // Through Add's own reader: what it refuses is refused here with its words,
    // and each entry it would skip gets a line saying why.
    ADDEDFILE file;
    FAILURE failure;
    if (ReadAddedFile(path, file, &failure) != OUTCOME_DONE) return Failure(failure, messages);
    if (file.kind == FILEKIND_PE && !group.empty()) {
        // The group asked for, in place of the first that Add read.
        std::vector<ICONGROUP> groups;
        ListIconGroups(file.bytes.bytes, file.bytes.size, groups);
        const int found = FindIconGroup(groups, ChooseProgramGroup(groups, group));
        if (found < 0) {
            FAILURE missing = SubjectFailure(IDS_ERR_NOGROUP, SUBJECT_FILE, path);
            missing.detail = group;
            return Failure(missing, messages);
        }
        ClearIconEntries(file.icon);
        if (!ReadIconGroup(file.bytes.bytes, file.bytes.size, groups[static_cast<size_t>(found)], file.icon))
            return NotAnImage(path, messages);
    }
    if (file.kind == FILEKIND_PE) {
        // A program's first icon group, as the command line adds it, or the one --group names.
        for (size_t i = 0; i < file.icon.entries.size(); ++i) AddLine(out, i, Describe(file.icon.entries[i]), L"-");
        // As Add says it: the entries that could not be read are not listed.
        if (file.icon.refused) Tell(messages, SkippedEntriesFailure(path, file.icon.refused));
        return CLIEXIT_WRITTEN;
    }
    if (file.kind == FILEKIND_ANI) {
        // Each frame's line, then its cursor's entries; offsets are within the frame's cursor.
        std::wstring lines;
        for (size_t f = 0; f < file.ani.frames.size(); ++f) {
            const ANIFRAME& frame = file.ani.frames[f];
            lines += L"frame " + std::to_wstring(f + 1) + L" rate " +
                     std::to_wstring(JiffiesToMilliseconds(frame.jiffies)) + L"\r\n";
            if (!AddEntryLines(frame.file, frame.cursor, true, lines)) return NotAnImage(path, messages);
        }
        out += lines;
        if (file.ani.refused) Tell(messages, SkippedEntriesFailure(path, file.ani.refused));
        return CLIEXIT_WRITTEN;
    }
    if (file.kind != FILEKIND_ICO && file.kind != FILEKIND_CUR) return NotAnImage(path, messages);

    std::wstring lines;
    if (!AddEntryLines({file.bytes.bytes, file.bytes.size}, file.icon, file.kind == FILEKIND_CUR, lines))
        return NotAnImage(path, messages);
    out += lines;
    if (file.icon.refused) Tell(messages, SkippedEntriesFailure(path, file.icon.refused));
    return CLIEXIT_WRITTEN;
}
