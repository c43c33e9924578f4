// document/add_fixed_file.cpp
#include "document/add_fixed_file.h"

#include "icon/icon_fix.h"
#include "resources/resource.h"

// Adds a file after mending it, by putting a step between ReadAddedFile and AddReadFileToDocument.
// Icons and cursors are rewritten and read again, animated cursors and programs are only checked,
// and images pass straight through. A failure in that step returns before the document is touched.
OUTCOME AddFixedFileToDocument(ICONDOCUMENT& document, LPCWSTR path, ADDRESULT* result, FAILURE* failure,
                               std::vector<ICONFINDING>& unfixed)
{
    ADDEDFILE file;
    *result = ADDRESULT();
    result->first = document.items.size();
    const OUTCOME read = ReadAddedFile(path, file, failure);
    if (read != OUTCOME_DONE) return read;
    // Only a view of the bytes `file` holds, so `file` must outlive its use.
    const BYTESPAN bytes = {file.bytes.bytes, file.bytes.size};
    if (file.kind == FILEKIND_ICO || file.kind == FILEKIND_CUR) {
        std::vector<unsigned char> fixed;
        if (!FixIconFileBytes(bytes, fixed, unfixed)) {
            *failure = SubjectFailure(IDS_ERR_NOTANIMAGE, SUBJECT_FILE, path, GetLastError());
            return OUTCOME_FAILED;
        }
        // The mended file's entries in place of the file's: their items keep these bytes.
        if (!ReadIconBytes(fixed.data(), fixed.size(), file.icon)) {
            *failure = SubjectFailure(IDS_ERR_NOTANIMAGE, SUBJECT_FILE, path, GetLastError());
            return OUTCOME_FAILED;
        }
    } else if (file.kind == FILEKIND_ANI || file.kind == FILEKIND_PE) {
        // Only collects findings; the entries read above are added unchanged.
        if (!CheckFileBytes(bytes, unfixed)) {
            *failure = ReasonFailure(ERROR_NOT_ENOUGH_MEMORY);
            return OUTCOME_FAILED;
        }
    }
    return AddReadFileToDocument(document, path, file, result, failure);
}
