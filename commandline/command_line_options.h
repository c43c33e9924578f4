// commandline/command_line_options.h - the command line's options, as one
// table: each option's name, its value, what it sets and its line in --help.
// The parser, --help and the tests all read the table.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

#include "commandline/command_line_args.h"

// The parser's state while it reads the arguments: the request so far and the
// settings the next image gets.
struct CLIPARSE {
    CLIREQUEST* request;
    CLIIMAGE settings;
    std::wstring pendingMask;  // --mask's file, for the next image
    bool haveOutput = false;
};

// What an option did with its value.
enum OPTIONRESULT {
    OPTION_TAKEN,
    OPTION_BAD_VALUE,  // the value is not one the option takes
    OPTION_STOP,       // nothing after it is read (--help)
};

struct CLIOPTION {
    const wchar_t* name;  // as typed, "--output"
    UINT valueId;         // the string naming its value in --help; 0 when it takes none
    OPTIONRESULT (*apply)(CLIPARSE& state, const std::wstring& value);  // what it sets
    UINT helpId;          // its line in --help
    bool startsCommandLine;  // given anywhere, the command line runs instead of the window
};

extern const CLIOPTION kCommandLineOptions[];
extern const size_t kCommandLineOptionCount;

// The option of that name, exactly as typed; null for none.
const CLIOPTION* FindOption(const std::wstring& name);

// --help's text: the usage, a line for each option of the table, the exit codes.
std::wstring CommandLineHelp();
