// commandline/command_line_build.cpp
#include "commandline/command_line_build.h"

#include <new>
#include <string>
#include <vector>

#include "document/add_file.h"
#include "document/error_text.h"
#include "document/file_messages.h"
#include "document/icon_document.h"
#include "document/item_settings.h"
#include "document/resource_text.h"
#include "document/sized_items.h"
#include "document/write_icon.h"
#include "icon/sized_images.h"
#include "model/colors.h"
#include "model/system_path.h"
#include "resources/resource.h"

namespace {

void AddLine(std::wstring& messages, const std::wstring& line) { messages += line + L"\r\n"; }

// A message of the table that names the file: in place of its "%s", or before
// a message that has none.
std::wstring NamedMessage(UINT id, LPCWSTR path, const std::vector<std::wstring>& batch)
{
    std::wstring text = LoadResourceText(id);
    if (text.find(L"%s") != std::wstring::npos) return FileMessage(id, path, batch);
    return L"\u201C" + FileNameForMessage(path, batch) + L"\u201D\uFF1A" + text;
}

// A message naming the file, then the system's reason for `error`.
std::wstring Message2(UINT id, LPCWSTR path, DWORD error, const std::vector<std::wstring>& batch)
{
    return NamedReasonMessage(id, FileNameForMessage(path, batch), error);
}

// The target by its full path, whatever folder it was given in, so that the
// user finds it; as given when the system makes none.
std::wstring TargetName(const std::wstring& output)
{
    const std::wstring full = FullPath(output.c_str());
    return full.empty() ? output : full;
}

// The settings given before the image, as the window's controls give them, for
// the document's item `index`. The exit code on failure, else CLIEXIT_WRITTEN.
int ApplySettings(const CLIIMAGE& image, ICONDOCUMENT& document, size_t index, const std::vector<std::wstring>& batch,
                  std::wstring& messages)
{
    if (image.mode == MODE_ALPHA) {
        BITMAP info = {};
        GetObjectW(document.items[index].image, sizeof info, &info);
        if (info.bmBitsPixel != 32) {  // the window offers the mode only for 32-bit images
            AddLine(messages, FileMessage(IDS_CLI_NOALPHA, image.path.c_str(), batch));
            return CLIEXIT_NOT_WRITTEN;
        }
    }
    switch (image.mode) {
    case 0: break;  // the add rules' mode
    case MODE_EDGE: SetDocumentItemCorner(document, index, image.corner); break;
    case MODE_COLOR: SetDocumentItemColor(document, index, image.colorIndex); break;
    default: SetDocumentItemMode(document, index, image.mode); break;
    }
    DWORD error = 0;
    if (image.mode == MODE_ALPHAMASK && !SetDocumentItemMask(document, index, image.mask.c_str(), &error)) {
        AddLine(messages, error == static_cast<DWORD>(-IDS_ERR_MASKSIZE)
                              ? FileMessage(IDS_ERR_MASKSIZE, image.mask.c_str(), batch)
                              : FileErrorText(image.mask.c_str(), error, batch));
        return CLIEXIT_UNREADABLE;
    }
    // --png or --no-png, as the check box gives it.
    if (image.png >= 0) SetDocumentItemPng(document, index, image.png != 0);
    return CLIEXIT_WRITTEN;
}

// --hotspot for the items from `first` on: FALSE with the message when it lies
// outside one of them.
bool SetHotspots(const CLIIMAGE& image, ICONDOCUMENT& document, size_t first, size_t count,
                 const std::vector<std::wstring>& batch, std::wstring& messages)
{
    for (size_t k = first; k < first + count; ++k)
        if (!SetDocumentItemHotspot(document, k, image.hotspotX, image.hotspotY)) {
            AddLine(messages, FileMessage(IDS_CLI_HOTSPOTOUTSIDE, image.path.c_str(), batch) + L"\uFF08--hotspot " +
                                  std::to_wstring(image.hotspotX) + L"," + std::to_wstring(image.hotspotY) +
                                  L"\uFF09");
            return false;
        }
    return true;
}

// An icon or a program gives several entries: the sizes are made from the
// largest, the best source, as a user would pick it.
size_t LargestItem(const std::vector<ICONITEM>& items, size_t first, size_t count)
{
    size_t best = first;
    long long bestArea = -1;
    for (size_t i = first; i < first + count; ++i) {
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

// Replaces the items of one image by the sizes, as the sizes command does
// with "删除原图像" checked.
int MakeSizes(const CLIIMAGE& image, ICONDOCUMENT& document, ADDRESULT& added,
              const std::vector<std::wstring>& batch, std::wstring& messages)
{
    const size_t source = LargestItem(document.items, added.first, added.count);
    // The hot spot is given in the source's pixels; the sizes scale it.
    if (image.hasHotspot && !SetHotspots(image, document, source, 1, batch, messages)) return CLIEXIT_USAGE;
    BITMAP info = {};
    GetObjectW(document.items[source].image, sizeof info, &info);
    const int longerSide = info.bmWidth > info.bmHeight ? info.bmWidth : info.bmHeight;
    std::vector<int> sides;
    for (int side : image.sides)
        if (!image.sidesUpToImage || side <= longerSide) sides.push_back(side);
    if (sides.empty() || longerSide < sides.front()) {
        AddLine(messages, NamedMessage(longerSide < kStandardSides[0] ? IDS_ERR_SIZESTOOSMALL : IDS_CLI_SIZESTOOLARGE,
                                       image.path.c_str(), batch));
        return CLIEXIT_NOT_WRITTEN;
    }
    std::vector<ICONITEM> sized;
    if (!MakeSizedItems(document.items[source], document.customColor, sides, sized, document.previewSide)) {
        AddLine(messages, Message2(IDS_CLI_BUILDFAILED, image.path.c_str(), GetLastError(), batch));
        return CLIEXIT_NOT_WRITTEN;
    }
    for (size_t i = added.count; i-- > 0;) RemoveImageItem(document, added.first + i);
    try {
        InsertImageItems(document, added.first, sized);
    } catch (...) {
        DeleteItemsBitmaps(sized);
        throw;
    }
    // The new items take --png or --no-png too, as a user ticks or clears the box on each.
    for (size_t i = 0; i < sides.size(); ++i)
        if (image.png >= 0) SetDocumentItemPng(document, added.first + i, image.png != 0);
    added.count = sides.size();
    added.frames = false;  // a frame's sizes are one cursor
    return CLIEXIT_WRITTEN;
}

// Writes the document as the output's extension asks: an icon, a cursor, or
// an animated cursor whose frames are `frames`.
BOOL WriteOutput(const ICONDOCUMENT& document, const CLIREQUEST& request, const std::vector<DOCUMENTFRAME>& frames,
                 size_t* failed)
{
    switch (OutputTypeOfPath(request.output.c_str())) {
    case OUTPUT_CURSOR: return WriteCursorDocument(document, request.output.c_str(), failed);
    case OUTPUT_ANIMATED_CURSOR: return WriteAnimatedCursorDocument(document, request.output.c_str(), frames, failed);
    default: return WriteIconDocument(document, request.output.c_str(), failed);
    }
}

}  // namespace

int BuildIconFromCommandLine(const CLIREQUEST& request, std::wstring& messages)
{
    // Files are named by their titles unless two share one, as for a drop.
    std::vector<std::wstring> batch;
    for (const CLIIMAGE& image : request.images) {
        batch.push_back(image.path);
        if (!image.mask.empty()) batch.push_back(image.mask);
    }
    batch.push_back(request.output);

    try {
        // The window's operations, in the order a user would give them.
        ICONDOCUMENT document;
        std::vector<size_t> sources;        // the image each item came from
        std::vector<DOCUMENTFRAME> frames;  // for an animated cursor: each image one frame, an .ani's each of its own
        for (size_t i = 0; i < request.images.size(); ++i) {
            const CLIIMAGE& image = request.images[i];
            ADDRESULT added;
            if (!AddFileToDocument(document, image.path.c_str(), nullptr, nullptr, &added)) {
                AddLine(messages, FileErrorText(image.path.c_str(), added.error, batch));
                return CLIEXIT_UNREADABLE;
            }
            if (added.refused) AddLine(messages, SkippedEntriesText(image.path.c_str(), added.refused, batch));
            if (image.mode == MODE_COLOR && image.colorIndex == kCustomColorIndex)
                SetDocumentCustomColor(document, image.color);
            for (size_t k = added.first; k < added.first + added.count; ++k) {
                const int code = ApplySettings(image, document, k, batch, messages);
                if (code != CLIEXIT_WRITTEN) return code;
            }
            if (!image.sides.empty()) {
                const int code = MakeSizes(image, document, added, batch, messages);
                if (code != CLIEXIT_WRITTEN) return code;
            } else if (image.hasHotspot && !SetHotspots(image, document, added.first, added.count, batch, messages)) {
                return CLIEXIT_USAGE;
            }
            sources.resize(document.items.size(), i);
            if (added.frames) {
                for (size_t k = 0; k < added.count; ++k) frames.push_back({added.first + k, 1, image.jiffies});
            } else {
                frames.push_back({added.first, added.count, image.jiffies});
            }
        }

        // Images larger than 256 are written as they are: the command line
        // asked for them, and no one is there to answer the window's question.
        size_t failed = 0;
        if (!WriteOutput(document, request, frames, &failed)) {
            const DWORD error = GetLastError();
            if (failed < document.items.size())
                AddLine(messages, Message2(IDS_CLI_BUILDFAILED, request.images[sources[failed]].path.c_str(), error, batch));
            else
                AddLine(messages, NamedReasonMessage(IDS_CLI_WRITEFAILED, TargetName(request.output), error));
            return CLIEXIT_NOT_WRITTEN;
        }
        return CLIEXIT_WRITTEN;
    } catch (const std::bad_alloc&) {
        AddLine(messages, LastErrorText(ERROR_NOT_ENOUGH_MEMORY));
        return CLIEXIT_NOT_WRITTEN;
    }
}
