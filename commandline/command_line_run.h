// commandline/command_line_run.h - the command line run whole: read, done, told.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// Runs the command line of the arguments after the program's name and
// returns its exit code (app/command_line_args.h). --help and --list write to
// standard output, every message to standard error. No window and no message
// box is shown.
int RunCommandLine(const std::vector<std::wstring>& arguments);

// Pictavor.exe started with --output, --list or --help: the same run, its
// texts on the console of the program that started it, if any (a window
// program has none of its own). Standard handles the caller gave are used as
// they are.
int RunCommandLineFromWindowProgram(const std::vector<std::wstring>& arguments);
