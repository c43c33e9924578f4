// document/read_added_file.cpp
#include "document/read_added_file.h"

#include <utility>
#include <vector>

#include "icon/program_icons.h"
#include "imaging/bmp_reader.h"
#include "imaging/image_limits.h"
#include "imaging/png_reader.h"
#include "model/message_ids.h"
#include "model/system_path.h"

namespace {

constexpr DWORD kBadImage = static_cast<DWORD>(-IDS_ERR_BADIMAGE);
constexpr DWORD kTooLarge = static_cast<DWORD>(-IDS_ERR_TOOLARGE);

// The largest file read: a PNG may compress worse than the bitmap it holds.
constexpr uint64_t kMaxAddedFileBytes = 2 * kMaxBitmapBytes;

// The program's first icon group, or the one the user chooses of several.
BOOL ReadProgramIcon(const FILEBYTES& bytes, GROUPCHOOSER choose, void* context, ICONENTRIES& icon)
{
    std::vector<ICONGROUP> groups;
    if (!ListIconGroups(bytes.bytes, bytes.size, groups)) return FALSE;
    int chosen = 0;
    if (groups.size() > 1 && choose) {
        chosen = choose(context, groups);
        // Nothing added; the chooser's last error is 0 when the user cancelled.
        if (chosen < 0 || static_cast<size_t>(chosen) >= groups.size()) return FALSE;
    }
    return ReadIconGroup(bytes.bytes, bytes.size, groups[static_cast<size_t>(chosen)], icon);
}

// The file's bytes. A file that can't be opened keeps the system's reason
// (missing, or not readable); anything else is told as not an image, or as too
// large. A folder is not an image either.
BOOL ReadBytes(LPCWSTR path, ADDEDFILE& file)
{
    if (ReadFileBytes(path, kMaxAddedFileBytes, file.bytes)) return TRUE;
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_TOO_LARGE) {
        SetLastError(kTooLarge);
    } else if (error == ERROR_ACCESS_DENIED) {
        const DWORD attributes = GetFileAttributesW(SystemPath(path).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) SetLastError(kBadImage);
        else SetLastError(error);
    } else if (error == ERROR_NOT_ENOUGH_MEMORY || error == ERROR_INVALID_DATA || error == 0) {
        SetLastError(kBadImage);
    }
    return FALSE;
}

// The picture of a BMP or PNG file already read.
BOOL DecodeImage(ADDEDFILE& file)
{
    if (file.kind == FILEKIND_BMP)
        file.image = DecodeBmpBytes(file.bytes.bytes, file.bytes.size);
    else if (file.kind == FILEKIND_PNG)
        file.image = DecodePngBytes(file.bytes.bytes, file.bytes.size, PNGREAD_FILE);
    else
        SetLastError(kBadImage);
    if (file.image) return TRUE;
    // A sound image past the limits is told as such; anything else is not an image.
    if (GetLastError() != kTooLarge && GetLastError() != ERROR_NOT_ENOUGH_MEMORY) SetLastError(kBadImage);
    return FALSE;
}

// An icon whose every entry is refused for its size is too large, not damaged.
BOOL ReadAddedIcon(const FILEBYTES& bytes, ICONENTRIES& icon)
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

BOOL ReadAddedFile(LPCWSTR path, ADDEDFILE& file, GROUPCHOOSER choose, void* context)
{
    if (!ReadBytes(path, file)) return FALSE;
    file.kind = DetectFileKind(file.bytes.bytes, file.bytes.size);
    switch (file.kind) {
    case FILEKIND_BMP:
    case FILEKIND_PNG: return DecodeImage(file);
    case FILEKIND_ICO:
    case FILEKIND_CUR:
        return ReadAddedIcon(file.bytes, file.icon);
    case FILEKIND_PE: return ReadProgramIcon(file.bytes, choose, context, file.icon);
    case FILEKIND_ANI: return ReadAniBytes(file.bytes.bytes, file.bytes.size, file.ani);
    default: SetLastError(kBadImage); return FALSE;
    }
}

BOOL ReadImageFile(LPCWSTR path, ADDEDFILE& file)
{
    if (!ReadBytes(path, file)) return FALSE;
    file.kind = DetectFileKind(file.bytes.bytes, file.bytes.size);
    return DecodeImage(file);
}
