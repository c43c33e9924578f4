// commandline/console_main.cpp - the entry point of Pictavor.com, the command line
// program: a console program, so that a shell waits for it and it writes to
// the console it was started from.
#include <windows.h>

#include "commandline/command_line_args.h"

#include "commandline/command_line_run.h"

int wmain()
{
    return RunCommandLine(GetCommandLineFiles(GetCommandLineW()));
}
