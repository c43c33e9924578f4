// document/add_file.cpp
#include "document/add_file.h"

#include <string>
#include <utility>

#include "document/added_items.h"
#include "document/display_title.h"
#include "document/item_title.h"
#include "icon/entry_item.h"
#include "model/win32_holders.h"
#include "resources/resource.h"

namespace {

// A frame gives its largest entry, the one the others are drawn from.
ICONENTRY& LargestEntry(ICONENTRIES& cursor)
{
    // Needs at least one entry. Areas are compared, so 48 × 48 (2304) beats 64 × 32 (2048), and
    // the first of equal areas stays. The products are 64-bit so that large sides cannot overflow.
    size_t best = 0;
    for (size_t i = 1; i < cursor.entries.size(); ++i)
        if (static_cast<long long>(cursor.entries[i].width) * cursor.entries[i].height >
            static_cast<long long>(cursor.entries[best].width) * cursor.entries[best].height)
            best = i;
    return cursor.entries[best];
}

}  // namespace

// Guards the item's bitmaps while the list may throw: the two holders delete them during
// unwinding, and are released only once the append has succeeded and the document owns them.
void AppendNewItem(ICONDOCUMENT& document, ICONITEM&& item)
{
    ScopedGdiObject<HBITMAP> ownedImage(item.image), ownedPreview(item.preview);
    AppendImageItem(document, std::move(item));
    ownedImage.Release();
    ownedPreview.Release();
}

OUTCOME AddFileToDocument(ICONDOCUMENT& document, LPCWSTR path, GROUPCHOOSER choose, void* context,
                          ADDRESULT* result, FAILURE* failure)
{
    ADDEDFILE file;
    const OUTCOME read = ReadAddedFile(path, file, failure, choose, context);
    if (read != OUTCOME_DONE) {
        *result = ADDRESULT();
        // Even when nothing was read, `first` is the document's current size and the count is 0,
        // so the caller gets a valid empty range.
        result->first = document.items.size();
        return read;
    }
    return AddReadFileToDocument(document, path, file, result, failure);
}

OUTCOME AddReadFileToDocument(ICONDOCUMENT& document, LPCWSTR path, ADDEDFILE& file, ADDRESULT* result,
                              FAILURE* failure)
{
    *result = ADDRESULT();
    result->first = document.items.size();
    if (file.kind == FILEKIND_BMP || file.kind == FILEKIND_PNG) {
        // The handle is taken out of `file` first, because MakeImageItem owns it from the call on
        // and deletes it if it throws; two owners would delete it twice.
        const HBITMAP image = file.image;
        file.image = nullptr;
        ICONITEM item;
        if (file.kind == FILEKIND_BMP)
            MakeImageItem(path, image, SOURCE_BMP, nullptr, 0, item, document.previewSide);
        else
            MakeImageItem(path, image, SOURCE_PNG, file.bytes.bytes, file.bytes.size, item, document.previewSide);
        AppendNewItem(document, std::move(item));
        result->count = 1;
        return OUTCOME_DONE;
    }
    const std::wstring fileTitle = GetDisplayTitle(path);
    const bool frames = file.kind == FILEKIND_ANI;
    const size_t count = frames ? file.ani.frames.size() : file.icon.entries.size();
    for (size_t i = 0; i < count; ++i) {
        // A frame gives its largest entry, the one the others are drawn from.
        ICONENTRY& entry = frames ? LargestEntry(file.ani.frames[i].cursor) : file.icon.entries[i];
        ICONITEM item;
        // Frames are numbered from 1 in their names; 0 is passed for an entry that is no frame.
        SetItemName(item, EntryName(fileTitle, entry, frames ? static_cast<uint32_t>(i + 1) : 0));
        // No preview: the system ran out of bitmaps or memory, told as running out of memory.
        if (!MakeEntryItem(entry, item, document.previewSide)) {
            *failure = ReasonFailure(ERROR_NOT_ENOUGH_MEMORY);
            // Items appended before the failure stay: if the third entry fails, `count` is 2 and
            // `first` still points to the first of them.
            result->count = document.items.size() - result->first;
            return OUTCOME_FAILED;
        }
        AppendNewItem(document, std::move(item));
    }
    result->refused = frames ? file.ani.refused : file.icon.refused;
    result->frames = frames;
    result->count = document.items.size() - result->first;
    return OUTCOME_DONE;
}

FAILURE SkippedEntriesFailure(LPCWSTR path, uint32_t count)
{
    FAILURE failure = SubjectFailure(IDS_SKIPPED_ENTRIES, SUBJECT_FILE, path);
    // The count goes in as text, since `detail` is the third insert FailureText hands to the
    // message.
    failure.detail = std::to_wstring(count);
    return failure;
}
