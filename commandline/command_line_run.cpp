// commandline/command_line_run.cpp
#include "commandline/command_line_run.h"

#include <new>

#include "commandline/command_line_args.h"
#include "commandline/command_line_build.h"
#include "commandline/command_line_check.h"
#include "commandline/command_line_list.h"
#include "commandline/command_line_options.h"
#include "commandline/console_output.h"
#include "document/failure.h"

// Runs one command line from parsing to exit code. The parsed request's action picks the function
// that does the work; that function fills the texts, which are written only after it returns,
// output first and messages second. A window program comes in through
// RunCommandLineFromWindowProgram, which must settle the standard handles before anything is
// written.
int RunCommandLine(const std::vector<std::wstring>& arguments)
{
    // No error box of the system's either (a missing disk, a damaged file): the
    // reason is written, and nobody may be there to answer.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    try {
        CLIREQUEST request;
        FAILURE failure;
        std::wstring message, out;
        if (!ParseCommandLine(arguments, request, failure)) {
            WriteStandardText(STD_ERROR_HANDLE, FailureText(failure) + L"\r\n");
            return CLIEXIT_USAGE;
        }
        int code = CLIEXIT_WRITTEN;
        switch (request.action) {
        case CLI_HELP: out = CommandLineHelp(); break;
        case CLI_LIST: code = ListIconFile(request.output.c_str(), out, message, request.group); break;
        case CLI_CHECK: code = CheckFilesFromCommandLine(request, out, message); break;
        default: code = BuildIconFromCommandLine(request, message); break;
        }
        // Either text may be empty, as `out` is after a build; WriteStandardText then writes
        // nothing.
        WriteStandardText(STD_OUTPUT_HANDLE, out);
        WriteStandardText(STD_ERROR_HANDLE, message);
        return code;
    } catch (const std::bad_alloc&) {
        // Out of memory ends with the exit code alone, since composing a message would need memory
        // too.
        return CLIEXIT_NOT_WRITTEN;
    }
}

namespace {

bool UsableHandle(HANDLE handle) { return handle && handle != INVALID_HANDLE_VALUE; }

// The parent's console for the standard handles the caller did not give.
void AttachParentConsole()
{
    // Both handles are looked at before attaching, because the answers decide which ones are
    // replaced afterwards. A redirected output thus keeps its file while errors go to the console.
    const bool haveOut = UsableHandle(GetStdHandle(STD_OUTPUT_HANDLE));
    const bool haveError = UsableHandle(GetStdHandle(STD_ERROR_HANDLE));
    if ((haveOut && haveError) || !AttachConsole(ATTACH_PARENT_PROCESS)) return;
    HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
    if (!UsableHandle(console)) return;
    // One console handle may serve both streams. It stays open because the standard handles refer
    // to it for the rest of the run.
    if (!haveOut) SetStdHandle(STD_OUTPUT_HANDLE, console);
    if (!haveError) SetStdHandle(STD_ERROR_HANDLE, console);
}

}  // namespace

int RunCommandLineFromWindowProgram(const std::vector<std::wstring>& arguments)
{
    AttachParentConsole();
    return RunCommandLine(arguments);
}
