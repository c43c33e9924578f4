// commandline/command_line_build.h - the icon a command line asks for, built without
// a window: the images read and made into items as the window's Add makes
// them, their settings given as the window's controls give them, the sizes
// made as the sizes command makes them, and the icon written as Create writes it.
#pragma once

#include <string>

#include "commandline/command_line_args.h"

// Builds and writes the icon of a CLI_BUILD request. Returns the exit code
// (CLIEXIT_...). Every message (an error, or a warning about an icon read in
// part) is appended to `messages` as a line that names its file (a target
// that can't be written by its full path). On failure no file is written and
// an existing one is left as it was.
int BuildIconFromCommandLine(const CLIREQUEST& request, std::wstring& messages);
