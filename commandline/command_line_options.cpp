// commandline/command_line_options.cpp
#include "commandline/command_line_options.h"

#include <algorithm>

#include "document/resource_text.h"
#include "icon/ani_reader.h"
#include "icon/sized_images.h"
#include "model/colors.h"
#include "model/icon_item.h"
#include "resources/resource.h"

namespace {

// Turns each command line option into a change of the parser's state and builds --help from the
// same table. FindOption gives the table row for a name, and the row's `apply` function reads the
// value and answers whether it was taken, was bad or ends the reading. Options about the whole run
// write to state.request; those about an image write to state.settings or pendingMask. The Read
// functions check a value and answer false for a bad one, which the setters report as
// OPTION_BAD_VALUE. Values are compared here without regard to case, by ordinal rules that do not
// depend on the user's locale.
bool Same(const std::wstring& a, const wchar_t* b)
{
    return CompareStringOrdinal(a.c_str(), -1, b, -1, TRUE) == CSTR_EQUAL;
}

OPTIONRESULT Taken(bool good) { return good ? OPTION_TAKEN : OPTION_BAD_VALUE; }

// The corner names in the order of ICONITEM::corner.
const wchar_t* const kCornerNames[] = {L"top-left", L"bottom-left", L"top-right", L"bottom-right"};

// A name of the colour box, or #RRGGBB: a value equal to a named colour takes
// its row, as picking it from the preview does; any other is the custom colour.
bool ReadColor(const std::wstring& value, int32_t& index, COLORREF& color)
{
    // The loop stops before kCustomColorIndex, so the custom row cannot be chosen by its name.
    for (int32_t row = 0; row < kCustomColorIndex; ++row)
        if (Same(value, transparentColors[row].name)) {
            index = row;
            color = transparentColors[row].color;
            return true;
        }
    // Seven characters are the # and six digits; the short form #RGB is refused.
    if (value.size() != 7 || value[0] != L'#') return false;
    unsigned rgb = 0;
    for (size_t i = 1; i < 7; ++i) {
        const wchar_t c = value[i];
        // 16 marks a character that is no hexadecimal digit, since real digits give 0 to 15.
        const unsigned digit = c >= L'0' && c <= L'9'   ? c - L'0'
                               : c >= L'a' && c <= L'f' ? c - L'a' + 10
                               : c >= L'A' && c <= L'F' ? c - L'A' + 10
                                                        : 16;
        if (digit > 15) return false;
        rgb = rgb * 16 + digit;
    }
    // COLORREF keeps red in the lowest byte, the reverse of the typed order, so the parts are
    // taken out and put together again: #FF8000 gives rgb 0xFF8000, then red 255, green 128, blue
    // 0, stored as 0x000080FF.
    color = RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    // Custom is the answer unless a row below has the same colour; the first such row wins.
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
    // The digits are checked before std::stoul, which would otherwise accept leading spaces and
    // signs and throw on text without a number. The callers allow at most 8 digits, so the value
    // fits 32 bits.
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
    // "none" succeeds with an empty list, which differs from a bad value.
    if (Same(value, L"none")) return true;
    if (Same(value, L"windows")) {
        sides.assign(std::begin(kMinimalSides), std::end(kMinimalSides));
    } else if (Same(value, L"all")) {
        sides.assign(std::begin(kStandardSides), std::end(kStandardSides));
    } else if (Same(value, L"cursor")) {
        sides.assign(std::begin(kCursorSides), std::end(kCursorSides));
    } else {
        size_t at = 0;
        // The test is <= so that an empty part at the end is still read and refused: in "32," the
        // second part starts at 3, the text's length, and is empty, which ReadNumber rejects. An
        // empty value fails the same way.
        while (at <= value.size()) {
            size_t end = value.find(L',', at);
            if (end == std::wstring::npos) end = value.size();
            uint32_t number = 0;
            if (!ReadNumber(value.substr(at, end - at), 3, number) || number < 1 || number > 256) return false;
            const int side = static_cast<int>(number);
            // A side given twice is kept once: "48,16,48" becomes 48, 16.
            if (std::find(sides.begin(), sides.end(), side) == sides.end()) sides.push_back(side);
            at = end + 1;
        }
    }
    std::sort(sides.begin(), sides.end(), [](int a, int b) { return a > b; });
    return true;
}

OPTIONRESULT SetOutput(CLIPARSE& state, const std::wstring& value)
{
    // Judged before the action changes below: a second --output, or one after --list or --check,
    // is a bad value.
    const bool good = !state.haveOutput && state.request->action != CLI_LIST && state.request->action != CLI_CHECK;
    state.haveOutput = true;
    state.request->action = CLI_BUILD;
    state.request->output = value;
    return Taken(good);
}

OPTIONRESULT SetList(CLIPARSE& state, const std::wstring& value)
{
    // --list and --check each need the action still to be CLI_WINDOW, so neither can follow the
    // other or an --output.
    const bool good = state.request->action == CLI_WINDOW;
    state.request->action = CLI_LIST;
    // The file to list travels in the request's `output` field, where RunCommandLine takes it
    // from.
    state.request->output = value;
    return Taken(good);
}

OPTIONRESULT SetGroup(CLIPARSE& state, const std::wstring& value)
{
    state.request->group = value;
    return OPTION_TAKEN;
}

OPTIONRESULT SetCheck(CLIPARSE& state, const std::wstring&)
{
    const bool good = state.request->action == CLI_WINDOW;
    state.request->action = CLI_CHECK;
    return Taken(good);
}

OPTIONRESULT SetFix(CLIPARSE& state, const std::wstring&)
{
    state.settings.fix = true;
    return OPTION_TAKEN;
}

OPTIONRESULT SetHelp(CLIPARSE& state, const std::wstring&)
{
    // Replaces whatever action was set before, so --help wins over an earlier --output or --list.
    state.request->action = CLI_HELP;
    return OPTION_STOP;
}

OPTIONRESULT SetCorner(CLIPARSE& state, const std::wstring& value)
{
    // The options that choose a mode overwrite each other's, so the last one given counts.
    state.settings.mode = MODE_EDGE;
    for (int32_t i = 0; i < 4; ++i)
        if (Same(value, kCornerNames[i])) {
            state.settings.corner = i;
            return OPTION_TAKEN;
        }
    return OPTION_BAD_VALUE;
}

OPTIONRESULT SetColor(CLIPARSE& state, const std::wstring& value)
{
    state.settings.mode = MODE_COLOR;
    return Taken(ReadColor(value, state.settings.colorIndex, state.settings.color));
}

OPTIONRESULT SetMask(CLIPARSE& state, const std::wstring& value)
{
    // Only the path is kept here; the mode stays as it was.
    state.pendingMask = value;
    return OPTION_TAKEN;
}

OPTIONRESULT SetAlpha(CLIPARSE& state, const std::wstring&)
{
    state.settings.mode = MODE_ALPHA;
    return OPTION_TAKEN;
}

OPTIONRESULT SetOpaque(CLIPARSE& state, const std::wstring&)
{
    state.settings.mode = MODE_OPAQUE;
    return OPTION_TAKEN;
}

OPTIONRESULT SetPng(CLIPARSE& state, const std::wstring&)
{
    state.settings.png = 1;
    return OPTION_TAKEN;
}

OPTIONRESULT SetNoPng(CLIPARSE& state, const std::wstring&)
{
    state.settings.png = 0;
    return OPTION_TAKEN;
}

OPTIONRESULT SetRecompress(CLIPARSE& state, const std::wstring&)
{
    state.settings.recompress = true;
    return OPTION_TAKEN;
}

OPTIONRESULT SetNoRecompress(CLIPARSE& state, const std::wstring&)
{
    state.settings.recompress = false;
    return OPTION_TAKEN;
}

OPTIONRESULT SetAuto(CLIPARSE& state, const std::wstring&)
{
    // Takes back the mode and the PNG choice only: -1 stands apart from the 1 of --png and the 0
    // of --no-png. Recompression, sizes, hot spot and rate stay as set.
    state.settings.mode = 0;
    state.settings.png = -1;
    return OPTION_TAKEN;
}

OPTIONRESULT SetSizes(CLIPARSE& state, const std::wstring& value)
{
    // Only the named sets raise this flag; sides typed as numbers, and "none", clear it, also
    // after an earlier named set.
    state.settings.sidesUpToImage = Same(value, L"windows") || Same(value, L"all") || Same(value, L"cursor");
    return Taken(ReadSides(value, state.settings.sides));
}

// X,Y: two whole numbers, each at most 5 digits.
OPTIONRESULT SetHotspot(CLIPARSE& state, const std::wstring& value)
{
    state.settings.hasHotspot = true;
    const size_t comma = value.find(L',');
    uint32_t x = 0, y = 0;
    // The text after the first comma must be all digits, so "1,2,3" is refused. Both numbers are
    // read into locals, and the stored hot spot changes only when both are good.
    if (comma == std::wstring::npos || !ReadNumber(value.substr(0, comma), 5, x) ||
        !ReadNumber(value.substr(comma + 1), 5, y))
        return OPTION_BAD_VALUE;
    state.settings.hotspotX = static_cast<int32_t>(x);
    state.settings.hotspotY = static_cast<int32_t>(y);
    return OPTION_TAKEN;
}

// Milliseconds, more than 0, at most a day.
OPTIONRESULT SetRate(CLIPARSE& state, const std::wstring& value)
{
    uint32_t milliseconds = 0;
    // Eight digits are needed for 86400000 (24 × 60 × 60 × 1000) but also admit 99999999, hence
    // the separate upper limit.
    if (!ReadNumber(value, 8, milliseconds) || milliseconds == 0 || milliseconds > 86400000u) return OPTION_BAD_VALUE;
    state.settings.jiffies = MillisecondsToJiffies(milliseconds);
    return OPTION_TAKEN;
}

// The width a text takes in a console's columns: the East Asian wide characters take two.
size_t ColumnWidth(const std::wstring& text)
{
    size_t width = 0;
    for (wchar_t c : text) {
        // A character outside the 16-bit range comes as two surrogates, which lie in none of these
        // ranges and count one each, so it also takes two columns.
        const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
                          (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
                          (c >= 0xFFE0 && c <= 0xFFE6);
        width += wide ? 2 : 1;
    }
    return width;
}

// The column --help's descriptions start at.
constexpr size_t kHelpColumn = 22;

}  // namespace

// In --help's order.
const CLIOPTION kCommandLineOptions[] = {
    {L"--output", IDS_ARG_FILE, SetOutput, IDS_OPT_OUTPUT, true},
    {L"--corner", IDS_ARG_CORNER, SetCorner, IDS_OPT_CORNER, false},
    {L"--color", IDS_ARG_COLOR, SetColor, IDS_OPT_COLOR, false},
    {L"--mask", IDS_ARG_FILE, SetMask, IDS_OPT_MASK, false},
    {L"--alpha", 0, SetAlpha, IDS_OPT_ALPHA, false},
    {L"--opaque", 0, SetOpaque, IDS_OPT_OPAQUE, false},
    {L"--png", 0, SetPng, IDS_OPT_PNG, false},
    {L"--no-png", 0, SetNoPng, IDS_OPT_NOPNG, false},
    {L"--recompress", 0, SetRecompress, IDS_OPT_RECOMPRESS, false},
    {L"--no-recompress", 0, SetNoRecompress, IDS_OPT_NORECOMPRESS, false},
    {L"--auto", 0, SetAuto, IDS_OPT_AUTO, false},
    {L"--sizes", IDS_ARG_SIZES, SetSizes, IDS_OPT_SIZES, false},
    {L"--hotspot", IDS_ARG_POINT, SetHotspot, IDS_OPT_HOTSPOT, false},
    {L"--rate", IDS_ARG_MILLISECONDS, SetRate, IDS_OPT_RATE, false},
    {L"--group", IDS_ARG_GROUP, SetGroup, IDS_OPT_GROUP, false},
    {L"--fix", 0, SetFix, IDS_OPT_FIX, false},
    {L"--list", IDS_ARG_FILE, SetList, IDS_OPT_LIST, true},
    {L"--check", 0, SetCheck, IDS_OPT_CHECK, true},
    {L"--help", 0, SetHelp, IDS_OPT_HELP, true},
};
// Other sources see the table only as an array of unknown size, so they need the count from here.
const size_t kCommandLineOptionCount = sizeof kCommandLineOptions / sizeof kCommandLineOptions[0];

// Searches by exact, case-sensitive comparison. The result points into the static table and is
// never to be freed.
const CLIOPTION* FindOption(const std::wstring& name)
{
    for (size_t i = 0; i < kCommandLineOptionCount; ++i)
        if (name == kCommandLineOptions[i].name) return &kCommandLineOptions[i];
    return nullptr;
}

std::wstring CommandLineHelp()
{
    // These three lookups are used without a null check, so the table must keep options of these
    // names.
    std::wstring help = FormatText(IDS_CLI_HELP, {FindOption(L"--output")->name, FindOption(L"--list")->name,
                                                  FindOption(L"--help")->name});
    for (const CLIOPTION& option : kCommandLineOptions) {
        std::wstring line = L"  " + std::wstring(option.name);
        if (option.valueId) line += L" " + LoadResourceText(option.valueId);
        const size_t width = ColumnWidth(line);
        // Pads to the description column: "  --alpha" is 9 columns wide and gets 13 spaces. A line
        // of 22 columns or more gets one space, so its description starts further right instead of
        // touching the value.
        line.append(width < kHelpColumn ? kHelpColumn - width : 1, L' ');
        help += line + LoadResourceText(option.helpId) + L"\r\n";
    }
    return help + LoadResourceText(IDS_CLI_HELP_EXIT);
}
