// commandline/command_line_args.cpp
#include "commandline/command_line_args.h"

#include <shellapi.h>

#include <algorithm>
#include <cwchar>

#include "document/resource_text.h"
#include "icon/ani_reader.h"
#include "icon/sized_images.h"
#include "model/colors.h"
#include "model/icon_item.h"
#include "model/win32_holders.h"
#include "resources/resource.h"

namespace {

bool Same(const std::wstring& a, const wchar_t* b)
{
    return CompareStringOrdinal(a.c_str(), -1, b, -1, TRUE) == CSTR_EQUAL;
}

// The message of string `id` with `value` in place of its "%s".
std::wstring Message(UINT id, const std::wstring& value)
{
    std::wstring text = LoadResourceText(id);
    const size_t at = text.find(L"%s");
    if (at != std::wstring::npos) text.replace(at, 2, value);
    return text;
}

// The corner names in the order of ICONITEM::corner.
const wchar_t* const kCornerNames[] = {L"top-left", L"bottom-left", L"top-right", L"bottom-right"};

bool ReadCorner(const std::wstring& value, int32_t& corner)
{
    for (int32_t i = 0; i < 4; ++i)
        if (Same(value, kCornerNames[i])) {
            corner = i;
            return true;
        }
    return false;
}

// A name of the colour box, or #RRGGBB: a value equal to a named colour takes
// its row, as picking it from the preview does; any other is the custom colour.
bool ReadColor(const std::wstring& value, int32_t& index, COLORREF& color)
{
    for (int32_t row = 0; row < kCustomColorIndex; ++row)
        if (Same(value, transparentColors[row].name)) {
            index = row;
            color = transparentColors[row].color;
            return true;
        }
    if (value.size() != 7 || value[0] != L'#') return false;
    unsigned rgb = 0;
    for (size_t i = 1; i < 7; ++i) {
        const wchar_t c = value[i];
        const unsigned digit = c >= L'0' && c <= L'9'   ? c - L'0'
                               : c >= L'a' && c <= L'f' ? c - L'a' + 10
                               : c >= L'A' && c <= L'F' ? c - L'A' + 10
                                                        : 16;
        if (digit > 15) return false;
        rgb = rgb * 16 + digit;
    }
    color = RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    index = kCustomColorIndex;
    for (int32_t row = 0; row < kCustomColorIndex; ++row)
        if (transparentColors[row].color == color) {
            index = row;
            break;
        }
    return true;
}

// A whole number of at most `digits` digits, nothing else.
bool ReadNumber(const std::wstring& text, size_t digits, uint32_t& number)
{
    if (text.empty() || text.size() > digits || text.find_first_not_of(L"0123456789") != std::wstring::npos)
        return false;
    number = static_cast<uint32_t>(std::stoul(text));
    return true;
}

// The sides a cursor theme draws: the scale factors' and the accessibility sizes'.
const int kCursorSides[] = {128, 96, 64, 48, 32};

// windows, all, cursor, none, or sides of 1 to 256 separated by commas; largest first.
bool ReadSides(const std::wstring& value, std::vector<int>& sides)
{
    sides.clear();
    if (Same(value, L"none")) return true;
    if (Same(value, L"windows")) {
        sides.assign(std::begin(kMinimalSides), std::end(kMinimalSides));
    } else if (Same(value, L"all")) {
        sides.assign(std::begin(kStandardSides), std::end(kStandardSides));
    } else if (Same(value, L"cursor")) {
        sides.assign(std::begin(kCursorSides), std::end(kCursorSides));
    } else {
        size_t at = 0;
        while (at <= value.size()) {
            size_t end = value.find(L',', at);
            if (end == std::wstring::npos) end = value.size();
            uint32_t number = 0;
            if (!ReadNumber(value.substr(at, end - at), 3, number) || number < 1 || number > 256) return false;
            const int side = static_cast<int>(number);
            if (std::find(sides.begin(), sides.end(), side) == sides.end()) sides.push_back(side);
            at = end + 1;
        }
    }
    std::sort(sides.begin(), sides.end(), [](int a, int b) { return a > b; });
    return true;
}

// X,Y: two whole numbers, each at most 5 digits.
bool ReadHotspot(const std::wstring& value, int32_t& x, int32_t& y)
{
    const size_t comma = value.find(L',');
    uint32_t a = 0, b = 0;
    if (comma == std::wstring::npos || !ReadNumber(value.substr(0, comma), 5, a) ||
        !ReadNumber(value.substr(comma + 1), 5, b))
        return false;
    x = static_cast<int32_t>(a);
    y = static_cast<int32_t>(b);
    return true;
}

// Milliseconds, more than 0, at most a day.
bool ReadRate(const std::wstring& value, uint32_t& jiffies)
{
    uint32_t milliseconds = 0;
    if (!ReadNumber(value, 8, milliseconds) || milliseconds == 0 || milliseconds > 86400000u) return false;
    jiffies = MillisecondsToJiffies(milliseconds);
    return true;
}

}  // namespace

bool IsCommandLineRequest(const std::vector<std::wstring>& arguments)
{
    // Anywhere, as Pictavor.com takes them: settings may come first.
    for (const std::wstring& argument : arguments)
        if (argument == L"--output" || argument == L"--list" || argument == L"--help") return true;
    return false;
}

BOOL ParseCommandLine(const std::vector<std::wstring>& arguments, CLIREQUEST& request, std::wstring& message)
{
    request = CLIREQUEST();
    CLIIMAGE settings;  // what the next image gets
    std::wstring pendingMask, maskOption;
    bool haveCustom = false;
    COLORREF custom = 0;
    bool haveOutput = false;

    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::wstring& argument = arguments[i];
        const bool isOption = argument.size() > 2 && argument.compare(0, 2, L"--") == 0;
        if (!isOption) {
            CLIIMAGE image = settings;
            image.path = argument;
            if (!pendingMask.empty()) {
                image.mode = MODE_ALPHAMASK;
                image.mask = pendingMask;
                pendingMask.clear();
            }
            if (image.mode == MODE_COLOR && image.colorIndex == kCustomColorIndex) {
                // One custom colour is shared by the whole list, as in the window.
                if (haveCustom && custom != image.color) {
                    message = Message(IDS_CLI_TWOCUSTOM, argument);
                    return FALSE;
                }
                haveCustom = true;
                custom = image.color;
            }
            request.images.push_back(image);
            continue;
        }
        if (argument == L"--help") {
            request.action = CLI_HELP;
            return TRUE;
        }
        if (argument == L"--alpha") { settings.mode = MODE_ALPHA; continue; }
        if (argument == L"--opaque") { settings.mode = MODE_OPAQUE; continue; }
        if (argument == L"--png") { settings.png = 1; continue; }
        if (argument == L"--no-png") { settings.png = 0; continue; }
        if (argument == L"--auto") {
            settings.mode = 0;
            settings.png = -1;
            continue;
        }
        const bool takesValue = argument == L"--output" || argument == L"--list" || argument == L"--corner" ||
                                argument == L"--color" || argument == L"--mask" || argument == L"--sizes" ||
                                argument == L"--hotspot" || argument == L"--rate";
        if (!takesValue) {
            message = Message(IDS_CLI_UNKNOWNOPTION, argument);
            return FALSE;
        }
        // An option where the value should be is a value forgotten, not a file named "--png".
        if (i + 1 >= arguments.size() || arguments[i + 1].empty() ||
            (arguments[i + 1].size() > 2 && arguments[i + 1].compare(0, 2, L"--") == 0)) {
            message = Message(IDS_CLI_MISSINGVALUE, argument);
            return FALSE;
        }
        const std::wstring& value = arguments[++i];
        bool good = true;
        if (argument == L"--output") {
            good = !haveOutput && request.action != CLI_LIST;
            haveOutput = true;
            request.action = CLI_BUILD;
            request.output = value;
        } else if (argument == L"--list") {
            good = request.action == CLI_WINDOW;
            request.action = CLI_LIST;
            request.output = value;
        } else if (argument == L"--corner") {
            good = ReadCorner(value, settings.corner);
            settings.mode = MODE_EDGE;
        } else if (argument == L"--color") {
            good = ReadColor(value, settings.colorIndex, settings.color);
            settings.mode = MODE_COLOR;
        } else if (argument == L"--mask") {
            pendingMask = value;
            maskOption = value;
        } else if (argument == L"--hotspot") {
            good = ReadHotspot(value, settings.hotspotX, settings.hotspotY);
            settings.hasHotspot = true;
        } else if (argument == L"--rate") {
            good = ReadRate(value, settings.jiffies);
        } else {
            good = ReadSides(value, settings.sides);
            settings.sidesUpToImage = Same(value, L"windows") || Same(value, L"all") || Same(value, L"cursor");
        }
        if (!good) {
            message = Message(IDS_CLI_BADVALUE, argument + L" " + value);
            return FALSE;
        }
    }
    if (request.action == CLI_LIST) {
        if (!request.images.empty()) {
            message = Message(IDS_CLI_UNKNOWNOPTION, request.images[0].path);
            return FALSE;
        }
        return TRUE;
    }
    if (request.action != CLI_BUILD) {
        message = LoadResourceText(IDS_CLI_NOOUTPUT);
        return FALSE;
    }
    if (!pendingMask.empty()) {
        message = Message(IDS_CLI_NOIMAGEAFTER, L"--mask " + maskOption);
        return FALSE;
    }
    if (request.images.empty()) {
        message = LoadResourceText(IDS_CLI_NOIMAGE);
        return FALSE;
    }
    return TRUE;
}

std::vector<std::wstring> GetCommandLineFiles(LPCWSTR commandLine)
{
    std::vector<std::wstring> files;
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(commandLine, &count);
    ScopedLocalMemory owned(arguments);
    if (!arguments) return files;
    for (int i = 1; i < count; ++i) files.emplace_back(arguments[i]);
    return files;
}
