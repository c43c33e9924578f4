// document/write_icon.cpp
#include "document/write_icon.h"

#include <cwchar>
#include <vector>

#include "icon/ani_writer.h"
#include "icon/icon_builder.h"
#include "icon/icon_file.h"

namespace {

bool HasExtension(LPCWSTR path, LPCWSTR extension)
{
    const size_t length = std::wcslen(path), wanted = std::wcslen(extension);
    return length >= wanted &&
           CompareStringOrdinal(path + length - wanted, -1, extension, -1, TRUE) == CSTR_EQUAL;
}

BOOL WriteItems(const ICONDOCUMENT& document, LPCWSTR path, ICONFILETYPE type, size_t* failed)
{
    const std::vector<ICONITEM>& items = document.items;
    if (failed) *failed = items.size();
    // The format counts entries in 16 bits; a longer list is refused before any work.
    if (items.size() > UINT16_MAX) {
        SetLastError(ERROR_FILE_TOO_LARGE);
        return FALSE;
    }
    std::vector<BUILTENTRY> entries;
    if (!BuildIconEntries(items, document.customColor, entries, failed)) return FALSE;
    return WriteIconFile(path, entries, type);
}

}  // namespace

OUTPUTTYPE OutputTypeOfPath(LPCWSTR path)
{
    if (HasExtension(path, L".cur")) return OUTPUT_CURSOR;
    if (HasExtension(path, L".ani")) return OUTPUT_ANIMATED_CURSOR;
    return OUTPUT_ICON;
}

bool HasOutputExtension(LPCWSTR path)
{
    return HasExtension(path, L".ico") || HasExtension(path, L".cur") || HasExtension(path, L".ani");
}

std::vector<DOCUMENTFRAME> OneFramePerItem(const ICONDOCUMENT& document, uint32_t jiffies)
{
    std::vector<DOCUMENTFRAME> frames;
    for (size_t i = 0; i < document.items.size(); ++i) frames.push_back({i, 1, jiffies});
    return frames;
}

BOOL WriteIconDocument(const ICONDOCUMENT& document, LPCWSTR path, size_t* failed)
{
    return WriteItems(document, path, ICONFILE_ICON, failed);
}

BOOL WriteCursorDocument(const ICONDOCUMENT& document, LPCWSTR path, size_t* failed)
{
    return WriteItems(document, path, ICONFILE_CURSOR, failed);
}

BOOL WriteAnimatedCursorDocument(const ICONDOCUMENT& document, LPCWSTR path, const std::vector<DOCUMENTFRAME>& frames,
                                 size_t* failed)
{
    const std::vector<ICONITEM>& items = document.items;
    if (failed) *failed = items.size();
    std::vector<ANIFRAMEENTRIES> built(frames.size());
    for (size_t f = 0; f < frames.size(); ++f) {
        const DOCUMENTFRAME& frame = frames[f];
        if (frame.first > items.size() || frame.count > items.size() - frame.first || frame.count > UINT16_MAX) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        built[f].entries = std::vector<BUILTENTRY>(frame.count);
        for (size_t k = 0; k < frame.count; ++k) {
            // The entries built so far free their blocks as they go.
            if (BuildIconEntry(built[f].entries[k], items[frame.first + k], document.customColor)) continue;
            if (failed) *failed = frame.first + k;
            return FALSE;
        }
        built[f].jiffies = frame.jiffies;
    }
    return WriteAniFile(path, built);
}
