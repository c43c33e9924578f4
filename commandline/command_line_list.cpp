// commandline/command_line_list.cpp
#include "commandline/command_line_list.h"

#include <cstdint>
#include <vector>

#include "commandline/command_line_args.h"
#include "document/file_messages.h"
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

void AddLine(std::wstring& out, size_t index, const ENTRYLINE& line, const std::wstring& offset)
{
    out += std::to_wstring(index) + L" " + std::to_wstring(line.width) + L" " + std::to_wstring(line.height) + L" " +
           std::to_wstring(line.bits) + (line.png ? L" PNG " : L" BMP ") + std::to_wstring(line.bytes) + L" " +
           offset + L"\r\n";
}

// The line of an entry Add skips: its index and why, by the error's name.
void AddRefusedLine(std::wstring& out, size_t index, ICONERROR why)
{
    std::wstring text = LoadResourceText(IDS_CLI_REFUSEDENTRY);
    const size_t number = text.find(L"%u");
    if (number != std::wstring::npos) text.replace(number, 2, std::to_wstring(index));
    const std::string name = IconErrorName(why) + (sizeof "ICONERR_" - 1);
    const size_t reason = text.find(L"%s");
    if (reason != std::wstring::npos) text.replace(reason, 2, std::wstring(name.begin(), name.end()));
    out += text + L"\r\n";
}

int Failure(LPCWSTR path, DWORD error, std::wstring& messages)
{
    messages += FileErrorText(path, error, {}) + L"\r\n";
    return CLIEXIT_UNREADABLE;
}

}  // namespace

int ListIconFile(LPCWSTR path, std::wstring& out, std::wstring& messages)
{
    // Through Add's own reader: what it refuses is refused here with its words,
    // and each entry it would skip gets a line saying why.
    ADDEDFILE file;
    if (!ReadAddedFile(path, file)) return Failure(path, GetLastError(), messages);
    if (file.kind == FILEKIND_PE) {
        // A program's first icon group, as the command line adds it.
        for (size_t i = 0; i < file.icon.entries.size(); ++i) AddLine(out, i, Describe(file.icon.entries[i]), L"-");
        // As Add says it: the entries that could not be read are not listed.
        if (file.icon.refused) messages += SkippedEntriesText(path, file.icon.refused, {}) + L"\r\n";
        return CLIEXIT_WRITTEN;
    }
    constexpr DWORD kBadImage = static_cast<DWORD>(-IDS_ERR_BADIMAGE);
    if (file.kind != FILEKIND_ICO && file.kind != FILEKIND_CUR) return Failure(path, kBadImage, messages);

    const ICONENTRIES& icon = file.icon;
    ICONDIRECTORY directory;
    if (ReadIconDirectory({file.bytes.bytes, file.bytes.size}, &directory) != ICONERR_NONE ||
        icon.outcomes.size() != directory.count)
        return Failure(path, kBadImage, messages);
    size_t next = 0;
    for (uint32_t i = 0; i < directory.count; ++i) {
        if (icon.outcomes[i] != ICONERR_NONE) {
            AddRefusedLine(out, i, icon.outcomes[i]);
            continue;
        }
        const ICONFILERECORD record = GetIconFileRecord(directory, i);
        AddLine(out, i, Describe(icon.entries[next++]), std::to_wstring(record.offset));
    }
    if (icon.refused) messages += SkippedEntriesText(path, icon.refused, {}) + L"\r\n";
    return CLIEXIT_WRITTEN;
}
