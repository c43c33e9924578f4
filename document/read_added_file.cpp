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
#include "resources/resource.h"

namespace {

// The largest file read: a PNG may compress worse than the bitmap it holds.
constexpr uint64_t kMaxAddedFileBytes = 2 * kMaxBitmapBytes;

// Records the failure and returns false, so that a caller can report and leave in one statement.
// The pointer is written unchecked and must not be null.
bool Fail(FAILURE* failure, UINT message, LPCWSTR path, DWORD reason)
{
    *failure = SubjectFailure(message, SUBJECT_FILE, path, reason);
    return false;
}

}  // namespace

BOOL ReadDocumentFile(LPCWSTR path, FILEBYTES& bytes, FAILURE* failure)
{
    if (ReadFileBytes(path, kMaxAddedFileBytes, bytes)) return TRUE;
    // Saved at once, because later calls such as GetFileAttributesW may replace the last error.
    const DWORD error = GetLastError();
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_DRIVE: return Fail(failure, IDS_ERR_FILEMISSING, path, error);
    case ERROR_FILE_TOO_LARGE: return Fail(failure, IDS_ERR_FILETOOLARGE, path, error);
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_INVALID_DATA:
    case 0: return Fail(failure, IDS_ERR_NOTANIMAGE, path, error);
    case ERROR_ACCESS_DENIED: {
        // Windows also answers "access denied" when a folder is opened as a file, so the
        // attributes tell a folder, which is not an image, from a file the user may not read.
        const DWORD attributes = GetFileAttributesW(SystemPath(path).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            return Fail(failure, IDS_ERR_NOTANIMAGE, path, error);
        return Fail(failure, IDS_ERR_FILEUNREADABLE, path, error);
    }
    default: return Fail(failure, IDS_ERR_FILEUNREADABLE, path, error);
    }
}

namespace {

// A file read whose content its reader refused, from the reason the reader
// left: a sound image past the limits, a program without icons, or no memory
// to decode it; anything else is not an image.
bool Refused(LPCWSTR path, FAILURE* failure)
{
    // This is the reader's own reason only if nothing has changed the last error since it failed,
    // so call Refused directly after the failing reader.
    const DWORD reason = GetLastError();
    switch (reason) {
    case static_cast<DWORD>(-IDS_ERR_TOOLARGE): return Fail(failure, IDS_ERR_FILETOOLARGE, path, reason);
    case static_cast<DWORD>(-IDS_ERR_NOICONS): return Fail(failure, IDS_ERR_NOICONS, path, reason);
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: *failure = ReasonFailure(reason); return false;
    default: return Fail(failure, IDS_ERR_NOTANIMAGE, path, reason);
    }
}

// The picture of a BMP or PNG file already read.
bool DecodeImage(LPCWSTR path, ADDEDFILE& file, FAILURE* failure)
{
    if (file.kind == FILEKIND_BMP)
        file.image = DecodeBmpBytes(file.bytes.bytes, file.bytes.size);
    else if (file.kind == FILEKIND_PNG)
        file.image = DecodePngBytes(file.bytes.bytes, file.bytes.size, PNGREAD_FILE);
    else
        SetLastError(static_cast<DWORD>(-IDS_ERR_BADIMAGE));
    // Other kinds have no picture to decode; the reason set above takes Refused to its default
    // case, IDS_ERR_NOTANIMAGE.
    return file.image || Refused(path, failure);
}

// An icon whose every entry is refused for its size is too large, not damaged.
bool ReadAddedIcon(LPCWSTR path, const FILEBYTES& bytes, ICONENTRIES& icon, FAILURE* failure)
{
    if (ReadIconBytes(bytes.bytes, bytes.size, icon)) return true;
    // The last error alone says only that the image is bad; icon.error tells the entries refused
    // for their size apart.
    if (GetLastError() == static_cast<DWORD>(-IDS_ERR_BADIMAGE) && icon.error == ICONERR_OVER_BUDGET)
        return Fail(failure, IDS_ERR_FILETOOLARGE, path, GetLastError());
    return Refused(path, failure);
}

// The program's first icon group, or the one the user chooses of several.
OUTCOME ReadProgramIcon(LPCWSTR path, const FILEBYTES& bytes, GROUPCHOOSER choose, void* context, ICONENTRIES& icon,
                        FAILURE* failure)
{
    std::vector<ICONGROUP> groups;
    // The comma runs Refused for the failure it records, discards its false and returns the
    // outcome.
    if (!ListIconGroups(bytes.bytes, bytes.size, groups)) return Refused(path, failure), OUTCOME_FAILED;
    // Stays 0, the first group, when there is only one or the caller gave no chooser.
    size_t chosen = 0;
    if (groups.size() > 1 && choose) {
        const OUTCOME outcome = choose(context, groups, &chosen);
        // Only a failed choice fills in the failure; a cancel leaves it untouched.
        if (outcome == OUTCOME_FAILED) *failure = ReasonFailure(LastErrorOrNoMemory());
        if (outcome != OUTCOME_DONE) return outcome;
        // With three groups the valid choices are 0 to 2; a larger one counts as a cancel and
        // never indexes the list.
        if (chosen >= groups.size()) return OUTCOME_CANCELLED;
    }
    if (!ReadIconGroup(bytes.bytes, bytes.size, groups[chosen], icon)) return Refused(path, failure), OUTCOME_FAILED;
    return OUTCOME_DONE;
}

OUTCOME Outcome(bool done) { return done ? OUTCOME_DONE : OUTCOME_FAILED; }

}  // namespace

// Deletes the decoded picture unless a caller has taken it and set the field to null, as
// ReadItemMask does.
ADDEDFILE::~ADDEDFILE()
{
    if (image) DeleteObject(image);
}

// Reads the file once and picks the reader by its bytes, not by its extension: a PNG named "a.ico"
// is decoded as a PNG. The result lands in file.icon, file.ani or file.image according to
// file.kind. Only programs use the chooser, so only they can end in OUTCOME_CANCELLED.
OUTCOME ReadAddedFile(LPCWSTR path, ADDEDFILE& file, FAILURE* failure, GROUPCHOOSER choose, void* context)
{
    if (!ReadDocumentFile(path, file.bytes, failure)) return OUTCOME_FAILED;
    file.kind = DetectFileKind(file.bytes.bytes, file.bytes.size);
    switch (file.kind) {
    case FILEKIND_ICO:
    case FILEKIND_CUR: return Outcome(ReadAddedIcon(path, file.bytes, file.icon, failure));
    case FILEKIND_PE: return ReadProgramIcon(path, file.bytes, choose, context, file.icon, failure);
    case FILEKIND_ANI:
        return Outcome(ReadAniBytes(file.bytes.bytes, file.bytes.size, file.ani) || Refused(path, failure));
    default: return Outcome(DecodeImage(path, file, failure));
    }
}

// Takes pictures only: an icon, a cursor or a program is read and recognised, but DecodeImage then
// refuses it as not an image.
BOOL ReadImageFile(LPCWSTR path, ADDEDFILE& file, FAILURE* failure)
{
    if (!ReadDocumentFile(path, file.bytes, failure)) return FALSE;
    file.kind = DetectFileKind(file.bytes.bytes, file.bytes.size);
    return DecodeImage(path, file, failure);
}
