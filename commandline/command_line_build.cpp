// commandline/command_line_build.cpp
#include "commandline/command_line_build.h"

#include <new>
#include <string>
#include <vector>

#include "commandline/command_line_check.h"
#include "commandline/command_line_options.h"
#include "document/add_file.h"
#include "document/add_fixed_file.h"
#include "document/failure.h"
#include "document/icon_document.h"
#include "document/item_settings.h"
#include "document/sized_items.h"
#include "document/write_icon.h"
#include "document/write_program.h"
#include "icon/sized_images.h"
#include "model/colors.h"
#include "resources/resource.h"

namespace {

// Tells the failure on a line of its own.
void Tell(std::wstring& messages, const FAILURE& failure, const std::vector<std::wstring>& batch)
{
    messages += FailureText(failure, batch) + L"\r\n";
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
            Tell(messages, SubjectFailure(IDS_CLI_NOALPHA, SUBJECT_FILE, image.path), batch);
            return CLIEXIT_NOT_WRITTEN;
        }
    }
    switch (image.mode) {
    case 0: break;  // the add rules' mode
    case MODE_EDGE: SetDocumentItemCorner(document, index, image.corner); break;
    case MODE_COLOR: SetDocumentItemColor(document, index, image.colorIndex); break;
    default: SetDocumentItemMode(document, index, image.mode); break;
    }
    FAILURE failure;
    if (image.mode == MODE_ALPHAMASK && !SetDocumentItemMask(document, index, image.mask.c_str(), &failure)) {
        Tell(messages, failure, batch);
        return CLIEXIT_UNREADABLE;
    }
    // --png or --no-png, as the check box gives it.
    if (image.png >= 0) SetDocumentItemPng(document, index, image.png != 0);
    SetDocumentItemRecompress(document, index, image.recompress);
    return CLIEXIT_WRITTEN;
}

// --hotspot for the items from `first` on: FALSE with the message when it lies
// outside one of them.
bool SetHotspots(const CLIIMAGE& image, ICONDOCUMENT& document, size_t first, size_t count,
                 const std::vector<std::wstring>& batch, std::wstring& messages)
{
    for (size_t k = first; k < first + count; ++k)
        if (!SetDocumentItemHotspot(document, k, image.hotspotX, image.hotspotY)) {
            FAILURE failure = SubjectFailure(IDS_CLI_HOTSPOTOUTSIDE, SUBJECT_FILE, image.path);
            failure.detail = FindOption(L"--hotspot")->name + std::wstring(L" ") + std::to_wstring(image.hotspotX) +
                             L"," + std::to_wstring(image.hotspotY);
            Tell(messages, failure, batch);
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
        Tell(messages,
             longerSide < kStandardSides[0]
                 ? SubjectFailure(IDS_ERR_ITEMFAILED, SUBJECT_FILE, image.path, static_cast<DWORD>(-IDS_ERR_SIZESTOOSMALL))
                 : SubjectFailure(IDS_CLI_SIZESTOOLARGE, SUBJECT_FILE, image.path),
             batch);
        return CLIEXIT_NOT_WRITTEN;
    }
    std::vector<ICONITEM> sized;
    if (!MakeSizedItems(document.items[source], document.customColor, sides, sized, document.previewSide)) {
        Tell(messages, SubjectFailure(IDS_CLI_BUILDFAILED, SUBJECT_FILE, image.path, LastErrorOrNoMemory()), batch);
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

// A failure to write the document, told by what the command line was given:
// the image an item was made from, or the file --output names.
FAILURE WriteFailure(const FAILURE& failure, const CLIREQUEST& request, const std::vector<size_t>& sources)
{
    if (failure.item < sources.size())
        return SubjectFailure(IDS_CLI_BUILDFAILED, SUBJECT_FILE, request.images[sources[failure.item]].path,
                              failure.reason);
    if (failure.message == IDS_ERR_WRITEFAILED)
        return SubjectFailure(IDS_CLI_WRITEFAILED, SUBJECT_TARGET, request.output, failure.reason);
    return failure;  // about the program written into
}

// Writes the document into the program --output names, as the group --group
// names (its first by default).
BOOL WriteIntoProgram(const ICONDOCUMENT& document, const CLIREQUEST& request, FAILURE* failure)
{
    std::vector<ICONGROUP> groups;
    if (!ListProgramGroups(request.output.c_str(), groups, failure)) return FALSE;
    return WriteProgramDocument(document, request.output.c_str(), ChooseProgramGroup(groups, request.group), failure);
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
            FAILURE failure;
            std::vector<ICONFINDING> unfixed;
            const OUTCOME outcome =
                image.fix ? AddFixedFileToDocument(document, image.path.c_str(), &added, &failure, unfixed)
                          : AddFileToDocument(document, image.path.c_str(), nullptr, nullptr, &added, &failure);
            // What --fix leaves as it was is said, one line a finding, as --check says it.
            for (const ICONFINDING& finding : unfixed) messages += UnfixedFindingLine(image.path, finding);
            if (outcome != OUTCOME_DONE) {
                Tell(messages, failure, batch);
                // A file is named when it could not be read; the reason alone is the program's own failure.
                return failure.message ? CLIEXIT_UNREADABLE : CLIEXIT_NOT_WRITTEN;
            }
            if (added.refused) Tell(messages, SkippedEntriesFailure(image.path.c_str(), added.refused), batch);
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
        FAILURE failure;
        const OUTPUTTYPE type = OutputTypeOfPath(request.output.c_str());
        const BOOL written = type == OUTPUT_PROGRAM ? WriteIntoProgram(document, request, &failure)
                                                    : WriteDocument(document, request.output.c_str(), type, frames, &failure);
        if (!written) {
            Tell(messages, WriteFailure(failure, request, sources), batch);
            // A program that can't be read is told as every file that can't be.
            return failure.item == SIZE_MAX && failure.subjectKind == SUBJECT_FILE ? CLIEXIT_UNREADABLE
                                                                                    : CLIEXIT_NOT_WRITTEN;
        }
        return CLIEXIT_WRITTEN;
    } catch (const std::bad_alloc&) {
        Tell(messages, ReasonFailure(ERROR_NOT_ENOUGH_MEMORY), batch);
        return CLIEXIT_NOT_WRITTEN;
    }
}
