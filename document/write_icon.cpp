// document/write_icon.cpp
#include "document/write_icon.h"

#include <cwchar>
#include <vector>

#include "icon/ani_writer.h"
#include "icon/icon_builder.h"
#include "document/write_program.h"
#include "icon/icon_file.h"
#include "resources/resource.h"

namespace {

bool HasExtension(LPCWSTR path, LPCWSTR extension)
{
    const size_t length = std::wcslen(path), wanted = std::wcslen(extension);
    return length >= wanted &&
           CompareStringOrdinal(path + length - wanted, -1, extension, -1, TRUE) == CSTR_EQUAL;
}

// The item at `index` could not be built: named by its title.
BOOL ItemFailed(const ICONDOCUMENT& document, size_t index, FAILURE* failure)
{
    if (failure) {
        *failure = ItemFailure(document.items[index].title, LastErrorOrNoMemory());
        failure->item = index;
    }
    return FALSE;
}

// The file could not be written: named by its full path.
BOOL WriteFailed(LPCWSTR path, FAILURE* failure)
{
    if (failure) *failure = SubjectFailure(IDS_ERR_WRITEFAILED, SUBJECT_TARGET, path, LastErrorOrNoMemory());
    return FALSE;
}

BOOL WriteItems(const ICONDOCUMENT& document, LPCWSTR path, ICONFILETYPE type, FAILURE* failure)
{
    const std::vector<ICONITEM>& items = document.items;
    // The format counts entries in 16 bits; a longer list is refused before any work.
    if (items.size() > UINT16_MAX) {
        SetLastError(ERROR_FILE_TOO_LARGE);
        return WriteFailed(path, failure);
    }
    std::vector<BUILTENTRY> entries;
    size_t failed = items.size();
    if (!BuildIconEntries(items, document.customColor, entries, &failed))
        return failed < items.size() ? ItemFailed(document, failed, failure) : WriteFailed(path, failure);
    return WriteIconFile(path, entries, type) || WriteFailed(path, failure);
}

}  // namespace

OUTPUTTYPE OutputTypeOfPath(LPCWSTR path)
{
    if (HasExtension(path, L".cur")) return OUTPUT_CURSOR;
    if (HasExtension(path, L".ani")) return OUTPUT_ANIMATED_CURSOR;
    if (HasExtension(path, L".exe") || HasExtension(path, L".dll")) return OUTPUT_PROGRAM;
    return OUTPUT_ICON;
}

bool HasOutputExtension(LPCWSTR path)
{
    return HasExtension(path, L".ico") || HasExtension(path, L".cur") || HasExtension(path, L".ani") ||
           HasExtension(path, L".exe") || HasExtension(path, L".dll");
}

std::vector<DOCUMENTFRAME> OneFramePerItem(const ICONDOCUMENT& document, uint32_t jiffies)
{
    std::vector<DOCUMENTFRAME> frames;
    for (size_t i = 0; i < document.items.size(); ++i) frames.push_back({i, 1, jiffies});
    return frames;
}

BOOL WriteIconDocument(const ICONDOCUMENT& document, LPCWSTR path, FAILURE* failure)
{
    return WriteItems(document, path, ICONFILE_ICON, failure);
}

BOOL WriteCursorDocument(const ICONDOCUMENT& document, LPCWSTR path, FAILURE* failure)
{
    return WriteItems(document, path, ICONFILE_CURSOR, failure);
}

BOOL WriteAnimatedCursorDocument(const ICONDOCUMENT& document, LPCWSTR path, const std::vector<DOCUMENTFRAME>& frames,
                                 FAILURE* failure)
{
    const std::vector<ICONITEM>& items = document.items;
    std::vector<ANIFRAMEENTRIES> built(frames.size());
    for (size_t f = 0; f < frames.size(); ++f) {
        const DOCUMENTFRAME& frame = frames[f];
        if (frame.first > items.size() || frame.count > items.size() - frame.first || frame.count > UINT16_MAX) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return WriteFailed(path, failure);
        }
        built[f].entries = std::vector<BUILTENTRY>(frame.count);
        for (size_t k = 0; k < frame.count; ++k) {
            // The entries built so far free their blocks as they go.
            if (BuildIconEntry(built[f].entries[k], items[frame.first + k], document.customColor)) continue;
            return ItemFailed(document, frame.first + k, failure);
        }
        built[f].jiffies = frame.jiffies;
    }
    return WriteAniFile(path, built) || WriteFailed(path, failure);
}

BOOL WriteDocument(const ICONDOCUMENT& document, LPCWSTR path, OUTPUTTYPE type,
                   const std::vector<DOCUMENTFRAME>& frames, FAILURE* failure)
{
    switch (type) {
    case OUTPUT_CURSOR: return WriteCursorDocument(document, path, failure);
    case OUTPUT_ANIMATED_CURSOR: return WriteAnimatedCursorDocument(document, path, frames, failure);
    case OUTPUT_PROGRAM: {
        // Never as an icon file in the program's place: into its first group.
        FAILURE local;
        std::vector<ICONGROUP> groups;
        if (!ListProgramGroups(path, groups, failure ? failure : &local)) return FALSE;
        return WriteProgramDocument(document, path, ChooseProgramGroup(groups, std::wstring()), failure ? failure : &local);
    }
    default: return WriteIconDocument(document, path, failure);
    }
}
