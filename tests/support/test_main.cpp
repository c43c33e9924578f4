// tests/support/test_main.cpp
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "commandline/command_line_args.h"

#include "support/test_support.h"

// Test programs may be started as helpers by their own tests: "--echo-args FILE ..."
// writes the file names the program takes from its command line into FILE, a
// line each in UTF-8; "--code-page FILE" writes the system's ANSI code page.
int main(int argc, char** argv)
{
    if (argc >= 3 && std::string(argv[1]) == "--echo-args") {
        const std::vector<std::wstring> files = GetCommandLineFiles(GetCommandLineW());
        std::string lines;
        for (const std::wstring& file : files) lines += Utf8(file) + "\n";
        return WriteWholeFile(files[1], lines.data(), lines.size()) ? 0 : 3;
    }
    if (argc >= 3 && std::string(argv[1]) == "--code-page") {
        const std::string codePage = std::to_string(GetACP());
        return WriteWholeFile(GetCommandLineFiles(GetCommandLineW())[1], codePage.data(), codePage.size()) ? 0 : 3;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
