// commandline/command_line_args.h - the command line of a build without the window:
// what it asks for, read from its arguments.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "document/failure.h"

// What a command line asks for.
enum CLIACTION {
    CLI_WINDOW,  // no --output, --list or --help: the window opens with the files
    CLI_BUILD,
    CLI_LIST,
    CLI_HELP,
    CLI_CHECK,  // --check: the images are the files to check
};

// The exit codes of the command line.
enum : int {
    CLIEXIT_WRITTEN = 0,
    CLIEXIT_USAGE = 1,     // a wrong command line
    CLIEXIT_UNREADABLE = 2,  // an image, a mask or an icon could not be read
    CLIEXIT_NOT_WRITTEN = 3,  // the icon could not be built or written
    CLIEXIT_FOUND = 4,        // --check found something
};

// One image with the settings given before it.
struct CLIIMAGE {
    std::wstring path;
    int32_t mode = 0;  // 0: the add rules decide; else a MODE_ value
    int32_t corner = 0;
    int32_t colorIndex = 0;  // with kCustomColorIndex, `color` is the custom colour
    COLORREF color = 0;
    std::wstring mask;  // with MODE_ALPHAMASK
    int png = -1;       // -1: the add rules decide; 0 --no-png; 1 --png
    bool recompress = false;  // --recompress: kept PNG bytes written anew when smaller
    std::vector<int> sides;  // with --sizes: largest first
    bool sidesUpToImage = false;  // windows, all or cursor: those the image is large enough for, as the dialog checks them
    bool hasHotspot = false;      // with --hotspot: (hotspotX, hotspotY) in the image's own pixels
    int32_t hotspotX = 0, hotspotY = 0;
    uint32_t jiffies = 6;         // --rate: how long the image shows as a frame of an animated cursor, in 1/60 s
    bool fix = false;             // --fix: an icon's or cursor's flagged entries are mended as they are added
};

struct CLIREQUEST {
    CLIACTION action = CLI_WINDOW;
    std::wstring output;  // CLI_BUILD: the icon, cursor or program to write; CLI_LIST: the file to list
    std::wstring group;   // --group: a program's icon group by name or number; empty for its first
    std::vector<CLIIMAGE> images;
};

// Whether the arguments (after the program's name) ask for the command line
// rather than the window: one of them is --output, --list or --help (the
// options the table marks so).
bool IsCommandLineRequest(const std::vector<std::wstring>& arguments);

// Reads the arguments after the program's name, by the table of options.
// FALSE with what is wrong in `failure` when the command line is wrong (exit code 1).
BOOL ParseCommandLine(const std::vector<std::wstring>& arguments, CLIREQUEST& request, FAILURE& failure);

// The arguments a command line gives after the program's own name, split as
// the system splits every command line: blanks and tabs separate, double
// quotes group and are removed, nothing is expanded.
std::vector<std::wstring> GetCommandLineFiles(LPCWSTR commandLine);
