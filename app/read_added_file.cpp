// app/read_added_file.cpp
#include "app/read_added_file.h"

#include <utility>
#include <vector>

#include "app/icon_group_chooser.h"
#include "icon/program_icons.h"
#include "imaging/bmp_reader.h"
#include "imaging/image_limits.h"
#include "imaging/png_reader.h"
#include "model/message_ids.h"

namespace {

constexpr DWORD kBadImage = static_cast<DWORD>(-IDS_ERR_BADIMAGE);
constexpr DWORD kTooLarge = static_cast<DWORD>(-IDS_ERR_TOOLARGE);

// The largest file read: a PNG may compress worse than the bitmap it holds.
constexpr uint64_t kMaxAddedFileBytes = 2 * kMaxBitmapBytes;

// The program's first icon group, or the one the user chooses of several.
BOOL ReadProgramIcon(HWND owner, const FILEBYTES& bytes, GROUPCHOICE choice, ICONENTRIES& icon)
{
    std::vector<ICONGROUP> groups;
    if (!ListIconGroups(bytes.bytes, bytes.size, groups)) return FALSE;
    int chosen = 0;
    if (groups.size() > 1 && choice == GROUP_ASK) {
        if (!ChooseIconGroup(owner, groups, &chosen)) return FALSE;
        if (chosen < 0) {
            SetLastError(0);  // cancelled: nothing added, nothing said
            return FALSE;
        }
    }
    return ReadIconGroup(bytes.bytes, bytes.size, groups[static_cast<size_t>(chosen)], icon);
}

// An icon whose every entry is refused for its size is too large, not damaged.
BOOL ReadIconFile(const FILEBYTES& bytes, ICONENTRIES& icon)
{
    if (ReadIconBytes(bytes.bytes, bytes.size, icon)) return TRUE;
    if (GetLastError() == kBadImage && icon.error == ICONERR_OVER_BUDGET) SetLastError(kTooLarge);
    return FALSE;
}

}  // namespace

ADDEDFILE::~ADDEDFILE()
{
    if (image) DeleteObject(image);
}

BOOL ReadAddedFile(HWND owner, LPCWSTR path, ADDEDFILE& file, GROUPCHOICE choice)
{
    if (!ReadFileBytes(path, kMaxAddedFileBytes, file.bytes)) {
        // The system's reason is not shown: to the user the file is not an image they can add.
        SetLastError(GetLastError() == ERROR_FILE_TOO_LARGE ? kTooLarge : kBadImage);
        return FALSE;
    }
    file.kind = DetectFileKind(file.bytes.bytes, file.bytes.size);
    switch (file.kind) {
    case FILEKIND_BMP:
        file.image = DecodeBmpBytes(file.bytes.bytes, file.bytes.size);
        break;
    case FILEKIND_PNG:
        file.image = DecodePngBytes(file.bytes.bytes, file.bytes.size, PNGREAD_FILE);
        break;
    case FILEKIND_ICO:
    case FILEKIND_CUR:
        return ReadIconFile(file.bytes, file.icon);
    case FILEKIND_PE:
        return ReadProgramIcon(owner, file.bytes, choice, file.icon);
    default: SetLastError(kBadImage); return FALSE;
    }
    if (file.image) return TRUE;
    // A sound image past the limits is told as such; anything else is not an image.
    if (GetLastError() != kTooLarge && GetLastError() != ERROR_NOT_ENOUGH_MEMORY) SetLastError(kBadImage);
    return FALSE;
}
