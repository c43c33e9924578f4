// app/command_line_build.cpp
#include "app/command_line_build.h"

#include <new>
#include <utility>
#include <vector>

#include "app/added_items.h"
#include "app/alpha_mask.h"
#include "app/create_icon.h"
#include "app/file_messages.h"
#include "app/list_commands.h"
#include "app/read_added_file.h"
#include "app/resources/resource.h"
#include "app/show_last_error.h"
#include "app/string_box.h"
#include "app/sized_items.h"
#include "icon/entry_item.h"
#include "icon/sized_images.h"
#include "model/colors.h"
#include "model/image_list.h"

namespace {

// The items being built and the argument each came from; their bitmaps go with the record.
struct BUILTITEMS {
    std::vector<LISTITEM> items;
    std::vector<size_t> sources;  // index into the request's images
    BUILTITEMS() = default;
    ~BUILTITEMS() { DeleteItemsBitmaps(items); }
    BUILTITEMS(const BUILTITEMS&) = delete;
    BUILTITEMS& operator=(const BUILTITEMS&) = delete;
};

// The custom colour is the program's, shared by every item; it is given back afterwards.
struct SCOPEDCUSTOMCOLOR {
    COLORREF saved = customColor;
    ~SCOPEDCUSTOMCOLOR() { customColor = saved; }
};

void AddLine(std::wstring& messages, const std::wstring& line) { messages += line + L"\r\n"; }

// A message of the table that names the file: in place of its "%s", or before
// a message that has none.
std::wstring NamedMessage(UINT id, LPCWSTR path)
{
    std::wstring text = LoadResourceText(id);
    if (text.find(L"%s") != std::wstring::npos) return FileMessage(id, path);
    return L"\u201C" + FileNameForMessage(path) + L"\u201D\uFF1A" + text;
}

// A message naming the file, then the system's reason for `error`.
std::wstring Message2(UINT id, LPCWSTR path, DWORD error)
{
    // The reason goes after the name: a file name may hold a "%s" of its own.
    std::wstring text = LoadResourceText(id);
    size_t at = text.find(L"%s");
    if (at != std::wstring::npos) {
        const std::wstring name = FileNameForMessage(path);
        text.replace(at, 2, name);
        at = text.find(L"%s", at + name.size());
        if (at != std::wstring::npos) text.replace(at, 2, LastErrorText(error));
    }
    // The system's texts end in a line break of their own.
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r')) text.pop_back();
    return text;
}

// The items of one file, as Add makes them: TRUE with at least one.
BOOL ReadImageItems(const CLIIMAGE& image, std::vector<LISTITEM>& items, std::wstring& messages)
{
    ADDEDFILE file;
    if (!ReadAddedFile(nullptr, image.path.c_str(), file, GROUP_FIRST)) {
        AddLine(messages, FileErrorText(image.path.c_str(), GetLastError()));
        return FALSE;
    }
    if (file.kind == FILEKIND_BMP || file.kind == FILEKIND_PNG) {
        items.emplace_back();
        const HBITMAP bitmap = file.image;
        file.image = nullptr;
        if (file.kind == FILEKIND_BMP)
            MakeImageItem(image.path.c_str(), bitmap, SOURCE_BMP, nullptr, 0, items.back());
        else
            MakeImageItem(image.path.c_str(), bitmap, SOURCE_PNG, file.bytes.bytes, file.bytes.size, items.back());
        return TRUE;
    }
    const std::wstring fileTitle = GetDisplayTitle(image.path.c_str());
    for (ICONENTRY& entry : file.icon.entries) {
        items.emplace_back();
        items.back().title = EntryTitle(fileTitle, entry);
        if (!MakeEntryItem(entry, items.back())) throw std::bad_alloc();
    }
    if (file.icon.refused) AddLine(messages, SkippedEntriesText(image.path.c_str(), file.icon.refused));
    return TRUE;
}

// --png or --no-png, as the check box gives it: the box is there only in the
// modes that can store PNG data.
void ApplyPngSetting(const CLIIMAGE& image, LISTITEM& item)
{
    if (image.png < 0 || (item.mode != MODE_ALPHA && item.mode != MODE_OPAQUE)) return;
    if (image.png)
        item.flags |= ITEM_EMBED_PNG;
    else
        item.flags &= ~ITEM_EMBED_PNG;
}

// Gives the item the settings as the window's controls give them. The exit
// code on failure, else CLIEXIT_WRITTEN.
int ApplySettings(const CLIIMAGE& image, LISTITEM& item, std::wstring& messages)
{
    if (image.mode == MODE_ALPHA) {
        BITMAP info = {};
        GetObjectW(item.image, sizeof info, &info);
        if (info.bmBitsPixel != 32) {  // the window offers the mode only for 32-bit images
            AddLine(messages, FileMessage(IDS_CLI_NOALPHA, image.path.c_str()));
            return CLIEXIT_NOT_WRITTEN;
        }
    }
    if (image.mode) SetItemMode(item, image.mode);
    if (image.mode == MODE_EDGE) item.corner = image.corner;
    if (image.mode == MODE_COLOR) item.colorIndex = image.colorIndex;
    if (image.mode == MODE_ALPHAMASK && !ReadItemMask(item, image.mask.c_str())) {
        const DWORD error = GetLastError();
        AddLine(messages, error == static_cast<DWORD>(-IDS_ERR_MASKSIZE)
                              ? FileMessage(IDS_ERR_MASKSIZE, image.mask.c_str())
                              : FileErrorText(image.mask.c_str(), error));
        return CLIEXIT_UNREADABLE;
    }
    ApplyPngSetting(image, item);
    return CLIEXIT_WRITTEN;
}

// An icon or a program gives several entries: the sizes are made from the
// largest, the best source, as a user would pick it.
size_t LargestItem(const std::vector<LISTITEM>& items)
{
    size_t best = 0;
    long long bestArea = -1;
    for (size_t i = 0; i < items.size(); ++i) {
        BITMAP info = {};
        GetObjectW(items[i].image, sizeof info, &info);
        const long long area = static_cast<long long>(info.bmWidth) * info.bmHeight;
        if (area > bestArea) {
            best = i;
            bestArea = area;
        }
    }
    return best;
}

// Replaces the items of one argument by the sizes, as the sizes command does
// with "删除原图像" checked.
int MakeSizes(const CLIIMAGE& image, std::vector<LISTITEM>& items, std::wstring& messages)
{
    const size_t source = LargestItem(items);
    BITMAP info = {};
    GetObjectW(items[source].image, sizeof info, &info);
    const int longerSide = info.bmWidth > info.bmHeight ? info.bmWidth : info.bmHeight;
    std::vector<int> sides;
    for (int side : image.sides)
        if (!image.sidesUpToImage || side <= longerSide) sides.push_back(side);
    if (sides.empty() || longerSide < sides.front()) {
        AddLine(messages, NamedMessage(longerSide < kStandardSides[0] ? IDS_ERR_SIZESTOOSMALL : IDS_CLI_SIZESTOOLARGE,
                                       image.path.c_str()));
        return CLIEXIT_NOT_WRITTEN;
    }
    std::vector<LISTITEM> sized;
    if (!MakeSizedItems(items[source], sides, sized)) {
        AddLine(messages, Message2(IDS_CLI_BUILDFAILED, image.path.c_str(), GetLastError()));
        return CLIEXIT_NOT_WRITTEN;
    }
    DeleteItemsBitmaps(items);
    items.swap(sized);
    return CLIEXIT_WRITTEN;
}

}  // namespace

int BuildIconFromCommandLine(const CLIREQUEST& request, std::wstring& messages)
{
    // Files are named by their titles unless two share one, as for a drop.
    std::vector<std::wstring> paths;
    for (const CLIIMAGE& image : request.images) {
        paths.push_back(image.path);
        if (!image.mask.empty()) paths.push_back(image.mask);
    }
    paths.push_back(request.output);
    SCOPEDFILEBATCH batch(paths);
    SCOPEDCUSTOMCOLOR keepCustom;

    try {
        BUILTITEMS built;
        for (size_t i = 0; i < request.images.size(); ++i) {
            const CLIIMAGE& image = request.images[i];
            BUILTITEMS made;
            if (!ReadImageItems(image, made.items, messages)) return CLIEXIT_UNREADABLE;
            if (image.mode == MODE_COLOR && image.colorIndex == kCustomColorIndex) customColor = image.color;
            for (LISTITEM& item : made.items) {
                const int code = ApplySettings(image, item, messages);
                if (code != CLIEXIT_WRITTEN) return code;
            }
            if (!image.sides.empty()) {
                const int code = MakeSizes(image, made.items, messages);
                if (code != CLIEXIT_WRITTEN) return code;
                // The new items too, as a user ticks or clears the box on each.
                for (LISTITEM& item : made.items) ApplyPngSetting(image, item);
            }
            built.items.reserve(built.items.size() + made.items.size());
            built.sources.reserve(built.items.size() + made.items.size());
            for (LISTITEM& item : made.items) {
                built.items.push_back(std::move(item));
                built.sources.push_back(i);
            }
            made.items.clear();  // their bitmaps are built's now
        }

        // Images larger than 256 are written as they are: the command line
        // asked for them, and no one is there to answer the window's question.
        size_t failed = 0;
        if (!WriteIconOfItems(built.items, request.output.c_str(), &failed)) {
            const DWORD error = GetLastError();
            if (failed < built.items.size())
                AddLine(messages, Message2(IDS_CLI_BUILDFAILED, request.images[built.sources[failed]].path.c_str(), error));
            else
                AddLine(messages, Message2(IDS_CLI_WRITEFAILED, request.output.c_str(), error));
            return CLIEXIT_NOT_WRITTEN;
        }
        return CLIEXIT_WRITTEN;
    } catch (const std::bad_alloc&) {
        AddLine(messages, LastErrorText(ERROR_NOT_ENOUGH_MEMORY));
        return CLIEXIT_NOT_WRITTEN;
    }
}
