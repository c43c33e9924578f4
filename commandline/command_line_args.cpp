// commandline/command_line_args.cpp
#include "commandline/command_line_args.h"

#include <shellapi.h>

#include "commandline/command_line_options.h"
#include "model/colors.h"
#include "model/icon_item.h"
#include "model/win32_holders.h"
#include "resources/resource.h"

namespace {

// An argument of the command line that is wrong, named as typed.
BOOL Wrong(FAILURE& failure, UINT message, const std::wstring& argument = std::wstring())
{
    // An empty argument gives a failure without a subject. The result is FALSE every time, so a
    // caller can set the failure and leave in one return statement.
    failure = SubjectFailure(message, argument.empty() ? SUBJECT_NONE : SUBJECT_TEXT, argument);
    return FALSE;
}

// A bare "--" has only two characters and so counts as a file name; "--x" is an option. A value
// such as "-5" starts with a single dash and passes as a value.
bool LooksLikeOption(const std::wstring& argument) { return argument.size() > 2 && argument.compare(0, 2, L"--") == 0; }

}  // namespace

bool IsCommandLineRequest(const std::vector<std::wstring>& arguments)
{
    // Anywhere, as Pictavor.com takes them: settings may come first.
    for (const std::wstring& argument : arguments) {
        const CLIOPTION* option = FindOption(argument);
        if (option && option->startsCommandLine) return true;
    }
    return false;
}

BOOL ParseCommandLine(const std::vector<std::wstring>& arguments, CLIREQUEST& request, FAILURE& failure)
{
    // Starting from a fresh request means a reused one keeps nothing of an earlier parse. The
    // options' apply functions reach it through state.request.
    request = CLIREQUEST();
    CLIPARSE state;
    state.request = &request;
    std::wstring maskOption;  // the --mask still waiting for its image, as typed
    bool haveCustom = false;
    COLORREF custom = 0;

    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::wstring& argument = arguments[i];
        if (!LooksLikeOption(argument)) {
            // The image takes a copy of the settings gathered so far. They are not reset
            // afterwards, so they hold for later images too until an option changes them.
            CLIIMAGE image = state.settings;
            image.path = argument;
            // A mask serves one image only: it overrides the mode in this copy, not in
            // state.settings, and is then cleared. With "--mask m.png a.png b.png", a.png gets the
            // mask and b.png the mode set before.
            if (!state.pendingMask.empty()) {
                image.mode = MODE_ALPHAMASK;
                image.mask = state.pendingMask;
                state.pendingMask.clear();
            }
            // Two images with the same custom colour pass; a second image with a different one
            // fails, and the message names that image.
            if (image.mode == MODE_COLOR && image.colorIndex == kCustomColorIndex) {
                // One custom colour is shared by the whole list, as in the window.
                if (haveCustom && custom != image.color) return Wrong(failure, IDS_CLI_TWOCUSTOM, argument);
                haveCustom = true;
                custom = image.color;
            }
            request.images.push_back(image);
            continue;
        }
        const CLIOPTION* option = FindOption(argument);
        if (!option) return Wrong(failure, IDS_CLI_UNKNOWNOPTION, argument);
        std::wstring value;
        if (option->valueId) {
            // An option where the value should be is a value forgotten, not a file named "--png".
            if (i + 1 >= arguments.size() || arguments[i + 1].empty() || LooksLikeOption(arguments[i + 1]))
                return Wrong(failure, IDS_CLI_MISSINGVALUE, argument);
            // Stepping over the value here keeps the loop from taking it for an image path.
            value = arguments[++i];
        }
        // Comparing the pending mask before and after apply shows which option set it, without
        // testing the option's name here.
        const std::wstring maskBefore = state.pendingMask;
        const OPTIONRESULT result = option->apply(state, value);
        // The option ends the parse with success: later arguments are not read and the checks
        // below do not run.
        if (result == OPTION_STOP) return TRUE;
        if (result == OPTION_BAD_VALUE) return Wrong(failure, IDS_CLI_BADVALUE, argument + L" " + value);
        if (state.pendingMask != maskBefore) maskOption = argument + L" " + value;
    }
    if (request.action == CLI_CHECK) return request.images.empty() ? Wrong(failure, IDS_CLI_NOCHECKFILE) : TRUE;
    // A listing takes its file from the option's value, so a plain file argument is one too many;
    // the first is reported.
    if (request.action == CLI_LIST) {
        if (!request.images.empty()) return Wrong(failure, IDS_CLI_UNKNOWNOPTION, request.images[0].path);
        return TRUE;
    }
    if (request.action != CLI_BUILD) return Wrong(failure, IDS_CLI_NOOUTPUT);
    // Tested before the empty list, so a mask with no image after it is reported by its own option
    // as typed, even when no image was given at all.
    if (!state.pendingMask.empty()) return Wrong(failure, IDS_CLI_NOIMAGEAFTER, maskOption);
    if (request.images.empty()) return Wrong(failure, IDS_CLI_NOIMAGE);
    return TRUE;
}
std::vector<std::wstring> GetCommandLineFiles(LPCWSTR commandLine)
{
    std::vector<std::wstring> files;
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(commandLine, &count);
    ScopedLocalMemory owned(arguments);
    if (!arguments) return files;
    // Index 0 is the program's name. The strings lie in the block that `owned` holds, so they are
    // copied before it goes.
    for (int i = 1; i < count; ++i) files.emplace_back(arguments[i]);
    return files;
}
