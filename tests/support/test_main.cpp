// tests/support/test_main.cpp
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/app_state.h"

// Test programs may be started as helpers by their own tests: "--echo-args FILE ..."
// writes the file names the program takes from its command line into FILE, a line each.
int main(int argc, char** argv)
{
    if (argc >= 3 && std::string(argv[1]) == "--echo-args") {
        FILE* out = std::fopen(argv[2], "wb");
        if (!out) return 3;
        for (const std::string& file : GetCommandLineFiles()) std::fprintf(out, "%s\n", file.c_str());
        std::fclose(out);
        return 0;
    }
    testing::InitGoogleTest(&argc, argv);
    // The dialog adds the files named on the command line; a test's own
    // arguments are not files.
    __argc = 1;
    return RUN_ALL_TESTS();
}
