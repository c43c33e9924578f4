// document/add_file.cpp
#include "document/add_file.h"

#include <new>
#include <string>
#include <utility>

#include "document/added_items.h"
#include "document/display_title.h"
#include "icon/entry_item.h"
#include "model/win32_holders.h"

namespace {

// A frame gives its largest entry, the one the others are drawn from.
ICONENTRY& LargestEntry(ICONENTRIES& cursor)
{
    size_t best = 0;
    for (size_t i = 1; i < cursor.entries.size(); ++i)
        if (static_cast<long long>(cursor.entries[i].width) * cursor.entries[i].height >
            static_cast<long long>(cursor.entries[best].width) * cursor.entries[best].height)
            best = i;
    return cursor.entries[best];
}

}  // namespace

void AppendNewItem(ICONDOCUMENT& document, ICONITEM&& item)
{
    ScopedGdiObject<HBITMAP> ownedImage(item.image), ownedPreview(item.preview);
    AppendImageItem(document, std::move(item));
    ownedImage.Release();
    ownedPreview.Release();
}

BOOL AddFileToDocument(ICONDOCUMENT& document, LPCWSTR path, GROUPCHOOSER choose, void* context, ADDRESULT* result)
{
    *result = ADDRESULT();
    result->first = document.items.size();
    ADDEDFILE file;
    if (!ReadAddedFile(path, file, choose, context)) {
        result->error = GetLastError();
        return FALSE;
    }
    if (file.kind == FILEKIND_BMP || file.kind == FILEKIND_PNG) {
        const HBITMAP image = file.image;
        file.image = nullptr;
        ICONITEM item;
        if (file.kind == FILEKIND_BMP)
            MakeImageItem(path, image, SOURCE_BMP, nullptr, 0, item, document.previewSide);
        else
            MakeImageItem(path, image, SOURCE_PNG, file.bytes.bytes, file.bytes.size, item, document.previewSide);
        AppendNewItem(document, std::move(item));
    } else if (file.kind == FILEKIND_ANI) {
        const std::wstring fileTitle = GetDisplayTitle(path);
        for (size_t i = 0; i < file.ani.frames.size(); ++i) {
            ICONENTRY& entry = LargestEntry(file.ani.frames[i].cursor);
            ICONITEM item;
            item.title = EntryTitle(FrameName(fileTitle, i + 1), entry);
            if (!MakeEntryItem(entry, item, document.previewSide)) throw std::bad_alloc();
            AppendNewItem(document, std::move(item));
        }
        result->refused = file.ani.refused;
        result->frames = true;
    } else {
        const std::wstring fileTitle = GetDisplayTitle(path);
        for (ICONENTRY& entry : file.icon.entries) {
            ICONITEM item;
            item.title = EntryTitle(fileTitle, entry);
            if (!MakeEntryItem(entry, item, document.previewSide)) throw std::bad_alloc();  // no preview: GDI or memory ran out
            AppendNewItem(document, std::move(item));
        }
        result->refused = file.icon.refused;
    }
    result->count = document.items.size() - result->first;
    return TRUE;
}
