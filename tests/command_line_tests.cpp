// tests/command_line_tests.cpp - Pictavor.com and Pictavor.exe --output/--list
// run as child processes with their output redirected: the icon they write is
// the window's byte for byte, their failures leave no file, and no window shows.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "commandline/command_line_args.h"

#include "commandline/command_line_build.h"
#include "commandline/command_line_list.h"
#include "commandline/command_line_options.h"
#include "commandline/command_line_run.h"
#include "document/failure.h"
#include "document/icon_document.h"
#include "document/resource_text.h"
#include "icon/program_icons.h"
#include "icon/sized_images.h"
#include "imaging/file_kind.h"
#include "resources/resource.h"
#include "support/bitmaps.h"
#include "support/dialog_fixture.h"
#include "support/hand_icons.h"
#include "support/icon_samples.h"
#include "support/test_support.h"

namespace {

std::wstring Corpus(const wchar_t* relative) { return TestDataPath(relative); }

// Wine's programs with one icon group: the window asks for none.
std::vector<std::wstring> WineProgramPathsWithOneGroup()
{
    std::vector<std::wstring> found;
    for (const std::wstring& path : WineProgramPaths()) {
        std::vector<ICONGROUP> groups;
        // A program whose groups cannot be read is left out as well, so each path returned has
        // exactly one group. The callers take at(0), which throws when the list is empty, so at
        // least one such program must be installed.
        if (ListIconGroupsOfFile(path, groups) && groups.size() == 1) found.push_back(path);
    }
    return found;
}

// The i686 run, often through an emulator (two seconds a start with qemu 8 or
// newer, a minute with older ones), starts the programs a few times each: the
// icon of every case's images in one run, one failure of each exit code, one
// Unicode name; the x86_64 run starts them for every case.
constexpr bool kFewStarts = sizeof(void*) == 4;

// What one run of the command line left behind. RunProgram fills it from a child process and
// RunHere from a call in this process, so the tests check both in the same way.
struct CLIRESULT {
    // Starts at a value that no test expects, so a run whose pipes or process could not be made
    // does not pass for exit code 0.
    DWORD code = 0xDEAD;
    std::wstring out, err;
    bool sawWindow = false;  // a visible window of the child while it ran
};

// The EnumWindows callback of RunProgram. The parameter points to a pair of process id and flag.
// The flag is set here and not cleared, so a window seen in one round still counts after it has
// closed. TRUE keeps the enumeration going.
BOOL CALLBACK FindVisible(HWND window, LPARAM param)
{
    auto* child = reinterpret_cast<std::pair<DWORD, bool>*>(param);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == child->first && IsWindowVisible(window)) child->second = true;
    return TRUE;
}

// Reads until ReadFile fails, which happens once the last write end of the pipe is closed, so the
// caller must close its own write end first. The bytes are gathered before they are decoded,
// because a UTF-8 character may be split between two reads of 4096 bytes.
std::wstring ReadPipe(HANDLE pipe)
{
    std::string bytes;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(pipe, buffer, sizeof buffer, &read, nullptr) && read) bytes.append(buffer, read);
    return FromUtf8(bytes);
}

// Runs the program (Pictavor.com, or Pictavor.exe) with the arguments, each
// quoted, standard output and error into pipes large enough for all it says;
// in the folder `current` when given, else in this process's.
CLIRESULT RunProgram(const std::vector<std::wstring>& arguments, const wchar_t* program = L"Pictavor.com",
                     const wchar_t* current = nullptr)
{
    CLIRESULT result;
    // TRUE makes the handles of both pipes inheritable, which the child needs for the write ends.
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE outRead, outWrite, errRead, errWrite;
    // The pipes are read after the child has ended, so each must hold all that the child says: 1
    // << 20 asks for 1,048,576 bytes. A child that filled a smaller one would block in its write
    // until the time below ran out.
    if (!CreatePipe(&outRead, &outWrite, &inherit, 1 << 20)) return result;
    if (!CreatePipe(&errRead, &errWrite, &inherit, 1 << 20)) return result;
    // The read ends stay with this process. The child needs just the write ends, and an inherited
    // read end would keep the pipe open on the wrong side.
    SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = outWrite;
    startup.hStdError = errWrite;
    // The line is a string of its own because CreateProcessW may write into the buffer it is
    // given. Arguments are put in quotes but not escaped, so one that holds a quote or ends in a
    // backslash would reach the child changed.
    std::wstring line = L"\"" + BinaryPath(program) + L"\"";
    for (const std::wstring& argument : arguments) line += L" \"" + argument + L"\"";
    PROCESS_INFORMATION process = {};
    const BOOL started =
        CreateProcessW(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, current, &startup, &process);
    // The child has its own copies by now. With these left open, ReadPipe would wait forever for
    // the end of the output.
    CloseHandle(outWrite);
    CloseHandle(errWrite);
    if (started) {
        std::pair<DWORD, bool> child(process.dwProcessId, false);
        // Each round looks for a visible window, then waits up to 50 ms for the child to end: 2400
        // rounds of 50 ms are 120 seconds. The look comes first, so even a child that ends quickly
        // is checked once.
        for (int i = 0; i < 2400; ++i) {
            EnumWindows(FindVisible, reinterpret_cast<LPARAM>(&child));
            if (WaitForSingleObject(process.hProcess, 50) == WAIT_OBJECT_0) break;
        }
        // A child still running after that is stopped, so a hanging program fails its test on the
        // exit code instead of holding up the whole run.
        if (WaitForSingleObject(process.hProcess, 0) != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 0xDEAD);
        GetExitCodeProcess(process.hProcess, &result.code);
        result.sawWindow = child.second;
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    }
    // When the child did not start, both write ends are closed already, so these return empty
    // strings at once.
    result.out = ReadPipe(outRead);
    result.err = ReadPipe(errRead);
    CloseHandle(outRead);
    CloseHandle(errRead);
    return result;
}

// One image and the options before it, as the command line gives them.
struct STEP {
    // The words as they are typed: an option that takes a value is followed by the value as the
    // next element. Settings such as --color also hold for later steps, as WindowIcon models.
    std::vector<std::wstring> options;
    std::wstring image;
};

// In the order of the corner combo box: WindowIcon uses the index as the row to select, so
// bottom-left must stand before top-right.
const wchar_t* const kCornerNames[] = {L"top-left", L"bottom-left", L"top-right", L"bottom-right"};

// Compares the command line with the real dialog. Arguments turns a list of steps into the words
// for the program, and WindowIcon carries out the same steps on the dialog's controls, so a test
// can compare the two files. SetUp makes the images that both sides read.
class CommandLine : public MainDialog {
protected:
    void SetUp() override
    {
        MainDialog::SetUp();
        // The space in the folder's name puts a space into every path below it, so the quoting of
        // arguments is tested in each run that uses one.
        folder = temp.Folder(TempFilePath(L"command line"));
        png256 = temp.Write(folder + L"\\large.png", RampPng(256, 256, 32));
        HANDENTRY core = {16, 16, 24};
        core.core = true;
        // ListsEveryEntryKindAndAProgramsFirstGroup repeats the sides and depths of these eight
        // entries in this order and expects the last to be the PNG. A change here needs the same
        // change there.
        icon = temp.Write(folder + L"\\kinds.ico",
                          MakeIconFile({MakeBitmapEntry({16, 16, 1}), MakeBitmapEntry({16, 16, 4}),
                                        MakeBitmapEntry({32, 32, 8}), MakeBitmapEntry({24, 24, 16}),
                                        MakeBitmapEntry({48, 48, 24}), MakeBitmapEntry({32, 32, 32, true}),
                                        MakeBitmapEntry(core), RampPng(64, 64, 32)}));
    }

    // The window's icon of the same steps: each image dropped, each of its
    // items given the options through the controls, the sizes through the
    // sizes dialog, then Create.
    std::vector<unsigned char> WindowIcon(const std::vector<STEP>& steps)
    {
        // The mode, the PNG setting and the sizes are declared outside the loop because they carry
        // on to the next images. The mask is declared inside it, as it holds for one image. --auto
        // resets the mode and the PNG setting but leaves the sizes as they are.
        std::vector<std::wstring> mode;  // the last mode option and its value
        // -1 leaves the check box as the window set it, 0 clears it and 1 checks it.
        int png = -1;
        std::wstring sizes = L"none";
        for (const STEP& step : steps) {
            std::wstring mask;
            for (size_t i = 0; i < step.options.size(); ++i) {
                const std::wstring& o = step.options[i];
                // ++i steps over the value, so that it is not read as an option in the next round.
                // The value must be there: nothing checks the end of the list.
                if (o == L"--corner" || o == L"--color") mode = {o, step.options[++i]};
                else if (o == L"--alpha" || o == L"--opaque") mode = {o};
                else if (o == L"--auto") mode.clear(), png = -1;
                else if (o == L"--png") png = 1;
                else if (o == L"--no-png") png = 0;
                else if (o == L"--mask") mask = step.options[++i];
                else if (o == L"--sizes") sizes = step.options[++i];
            }
            // One dropped file may add several items, as an icon does with its entries. The items
            // from this index on are the new ones, and each gets the options.
            const size_t first = Document().items.size();
            Drop({step.image});
            for (size_t item = first; item < Document().items.size(); ++item) {
                Select(static_cast<int>(item));
                // A mask goes before the mode for this image. The mode is kept, and the next image
                // without a mask uses it again.
                if (!mask.empty()) {
                    Click(IDC_MODE_ALPHAMASK);
                    // The mask is captured by value because the handler stays set after this
                    // step's string is gone.
                    answerOpenDialog = [mask](LPOPENFILENAMEW ofn) {
                        std::wcscpy(ofn->lpstrFile, mask.c_str());
                        return TRUE;
                    };
                    Command(IDC_MASKBROWSE);
                } else if (!mode.empty() && mode[0] == L"--corner") {
                    for (int c = 0; c < 4; ++c)
                        if (mode[1] == kCornerNames[c]) SendDlgItemMessageW(dialog, IDC_CORNER, CB_SETCURSEL, c, 0);
                    // CB_SETCURSEL does not send CBN_SELCHANGE to the parent, so the notification
                    // is sent by hand. Without it the dialog would show the corner but the item
                    // would not have it.
                    Command(IDC_CORNER, CBN_SELCHANGE);
                } else if (!mode.empty() && mode[0] == L"--color") {
                    SetColor(mode[1]);
                } else if (!mode.empty()) {
                    Click(mode[0] == L"--alpha" ? IDC_MODE_ALPHA : IDC_MODE_OPAQUE);
                }
                // The setting is applied where the window offers it. An item whose check box is
                // disabled keeps what it has.
                if (png >= 0 && Enabled(IDC_EMBEDPNG)) {
                    // CheckDlgButton changes the mark without a click, so the command must follow
                    // for the item to take the new state.
                    CheckDlgButton(dialog, IDC_EMBEDPNG, png ? BST_CHECKED : BST_UNCHECKED);
                    Command(IDC_EMBEDPNG);
                }
            }
            if (sizes != L"none") {
                // The sizes dialog works on the selected item, here the first that the file added.
                // Steps given to WindowIcon may name none, all or windows; the code below has no
                // branch for a list of numbers.
                Select(static_cast<int>(first));
                EXPECT_TRUE(CommandWithDialog(IDC_SIZES, L"生成标准尺寸", [&](HWND box) {
                    if (sizes == L"all") SendDlgItemMessageW(box, IDC_SIZES_ALL, BM_CLICK, 0, 0);
                    if (sizes == L"windows") SendDlgItemMessageW(box, IDC_SIZES_MINIMAL, BM_CLICK, 0, 0);
                    CheckDlgButton(box, IDC_SIZES_DELETESOURCE, BST_CHECKED);
                    SendDlgItemMessageW(box, IDOK, BM_CLICK, 0, 0);
                }));
                // The new items, which took the source's place, get the PNG setting too.
                for (size_t item = first; png >= 0 && item < Document().items.size(); ++item) {
                    // The loop above ran before these items existed, so its PNG setting has not
                    // reached them.
                    Select(static_cast<int>(item));
                    if (!Enabled(IDC_EMBEDPNG)) continue;
                    CheckDlgButton(dialog, IDC_EMBEDPNG, png ? BST_CHECKED : BST_UNCHECKED);
                    Command(IDC_EMBEDPNG);
                }
            }
        }
        const std::wstring path = temp.Later(folder + L"\\window.ico");
        answerSaveDialog = [path](LPOPENFILENAMEW ofn) {
            std::wcscpy(ofn->lpstrFile, path.c_str());
            return TRUE;
        };
        // The handler says yes to any question, but the check after Create accepts just a text
        // that mentions 256. Another message fails the test even though it was answered.
        answerMessageBox = [](const MESSAGEBOXCALL&) { return IDYES; };  // larger than 256: yes
        // Forgets the messages of the steps before, so that the check below sees those of Create
        // alone.
        messageBoxCalls.clear();
        Command(IDC_CREATE);
        EXPECT_TRUE(messageBoxCalls.empty() || messageBoxCalls[0].text.find(L"256") != std::wstring::npos);
        return ReadWholeFile(path);
    }

    // The colour box's row of a name or #RRGGBB; another colour is the custom one.
    void SetColor(const std::wstring& value)
    {
        // Stays -1 when no row of the table matches, which leads to the custom row below.
        int row = -1;
        COLORREF color = 0;
        if (value[0] == L'#') {
            // "#123456" is read as 0x123456 and split into 0x12, 0x34 and 0x56. The first shift
            // needs no mask because six hex digits leave nothing above the red byte.
            const unsigned rgb = std::wcstoul(value.c_str() + 1, nullptr, 16);
            color = RGB(rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF);
        }
        // Names and colours share one index, which is also the row in the combo box, so the two
        // tables must keep the same order as each other and as the box.
        static const wchar_t* const names[] = {L"black", L"white", L"gray", L"silver", L"maroon", L"red",
                                               L"olive", L"yellow", L"green", L"lime", L"teal", L"aqua",
                                               L"navy", L"blue", L"purple", L"fuchsia"};
        static const COLORREF colors[] = {RGB(0, 0, 0), RGB(255, 255, 255), RGB(128, 128, 128), RGB(192, 192, 192),
                                          RGB(128, 0, 0), RGB(255, 0, 0), RGB(128, 128, 0), RGB(255, 255, 0),
                                          RGB(0, 128, 0), RGB(0, 255, 0), RGB(0, 128, 128), RGB(0, 255, 255),
                                          RGB(0, 0, 128), RGB(0, 0, 255), RGB(128, 0, 128), RGB(255, 0, 255)};
        // #FF00FF equals the last table colour and selects row 15, not the custom row. Names are
        // compared without regard to case, so BLACK finds row 0. No two rows are equal, so the
        // loop needs no early end.
        for (int i = 0; i < 16; ++i)
            if (value[0] == L'#' ? colors[i] == color : _wcsicmp(value.c_str(), names[i]) == 0) row = i;
        // Row 16 is the custom colour. A misspelt name would land here too, with black as its
        // colour, so a name must be one of the sixteen.
        if (row < 0) {
            row = 16;
            // Set before the selection is announced, because choosing the custom row opens the
            // colour dialog during that very command.
            answerColorDialog = [color](LPCHOOSECOLORW choose) {
                choose->rgbResult = color;
                return TRUE;
            };
        }
        SendDlgItemMessageW(dialog, IDC_COLOR, CB_SETCURSEL, row, 0);
        Command(IDC_COLOR, CBN_SELCHANGE);
    }

    // The options of a step go before its image, since an option acts on the images that come
    // after it.
    std::vector<std::wstring> Arguments(const std::wstring& output, const std::vector<STEP>& steps)
    {
        std::vector<std::wstring> arguments = {L"--output", output};
        for (const STEP& step : steps) {
            arguments.insert(arguments.end(), step.options.begin(), step.options.end());
            arguments.push_back(step.image);
        }
        return arguments;
    }

    TempFiles temp;
    // Set anew by each SetUp. png256 is a 256 x 256 PNG of 32 bits, and icon is the file with
    // eight entries.
    std::wstring folder, png256, icon;
};

// Each case runs in the program first and then on the dialog, and the two files must be equal. The
// dialog is the reference: a change in what it writes needs no new expected data here, but the
// command line has to follow it.
TEST_F(CommandLine, WritesTheWindowsIconByteForByte)
{
    const std::wstring rgb24 = Corpus(L"bmpsuite/g/rgb24.bmp"), rgb32 = Corpus(L"bmpsuite/g/rgb32.bmp");
    const std::wstring rgba = Corpus(L"pngsuite/png/basn6a08.png"), rgb = Corpus(L"pngsuite/png/basn2c08.png");
    const std::wstring pal8 = Corpus(L"bmpsuite/g/pal8.bmp"), pal1 = Corpus(L"bmpsuite/g/pal1.bmp");
    std::vector<std::wstring> programs = WineProgramPathsWithOneGroup();
    struct CASE {
        const char* name;
        std::vector<STEP> steps;
    };
    // Several rows end with an image that has no options, to show what carries over. After #123456
    // the next image is still made with the custom colour, while the image after the masks has no
    // mask. The colours row has a single custom colour, because an icon takes no second one.
    const CASE cases[] = {
        {"add rules", {{{}, rgb24}, {{}, rgb32}, {{}, rgba}, {{}, rgb}, {{}, png256}}},
        {"corners",
         {{{L"--corner", L"top-left"}, rgb24}, {{L"--corner", L"top-right"}, rgb24},
          {{L"--corner", L"bottom-left"}, rgb}, {{L"--corner", L"bottom-right"}, rgb32}}},
        {"colours",
         {{{L"--color", L"red"}, rgb24}, {{L"--color", L"BLACK"}, rgb}, {{L"--color", L"#FF00FF"}, rgb24},
          {{L"--color", L"#123456"}, rgba}, {{}, rgb32}}},
        {"masks of each depth",
         {{{L"--mask", pal8}, rgb24}, {{L"--mask", pal1}, rgb32}, {{L"--mask", rgb24}, rgb24}, {{L"--mask", rgb32}, rgb24},
          {{}, rgb24}}},
        {"PNG kept and encoded anew",
         {{{}, png256}, {{L"--no-png"}, png256}, {{L"--png", L"--opaque"}, rgb24}, {{L"--alpha"}, rgb32},
          {{L"--auto"}, png256}}},
        {"icons and programs", {{{}, icon}, {{L"--opaque"}, icon}, {{L"--auto"}, programs.at(0)}}},
        {"sizes",
         {{{L"--sizes", L"windows"}, png256}, {{L"--sizes", L"all", L"--color", L"red"}, rgb24},
          {{L"--sizes", L"none", L"--auto"}, rgba}, {{L"--no-png", L"--sizes", L"windows"}, png256},
          {{L"--png", L"--sizes", L"all", L"--opaque"}, rgb24}}},
    };
    std::vector<CASE> runs(std::begin(cases), std::end(cases));
    if (kFewStarts) {  // every case's images in one icon, each case from the add rules
        // Every case starts from the add rules, so its first step gets --auto --sizes none in
        // front of its own options. The first step of "corners" becomes --auto --sizes none
        // --corner top-left. Placed after its own options, --auto would undo the corner.
        CASE all = {"every case in one icon", {}};
        for (const CASE& c : cases)
            for (size_t i = 0; i < c.steps.size(); ++i) {
                all.steps.push_back(c.steps[i]);
                if (i == 0) all.steps.back().options.insert(all.steps.back().options.begin(), {L"--auto", L"--sizes", L"none"});
            }
        runs = {all};
    }
    for (const CASE& c : runs) {
        SCOPED_TRACE(c.name);
        // Gives each case an empty document. Without this the items of the case before would be
        // written into this case's window icon. The fixture is torn down first, so that SetUp does
        // not make a second dialog beside the first.
        TearDown();
        SetUp();
        const std::wstring output = temp.Later(folder + L"\\command line.ico");
        const CLIRESULT run = RunProgram(Arguments(output, c.steps));
        EXPECT_EQ(run.code, 0u) << Utf8(run.err);
        EXPECT_FALSE(run.sawWindow);
        const std::vector<unsigned char> window = WindowIcon(c.steps);
        // Two empty files would compare as equal, so the window's icon must hold something before
        // the comparison means anything.
        ASSERT_FALSE(window.empty());
        // Compared with == inside EXPECT_TRUE, so a mismatch does not print the bytes of both
        // files.
        EXPECT_TRUE(ReadWholeFile(output) == window);
    }
}

// A cursor and an animated cursor from the command line are the window's byte
// for byte: hot spots typed in the hot spot dialog, sizes checked in the sizes
// dialog, the rate given to Create's question.
TEST_F(CommandLine, WritesTheWindowsCursorsByteForByte)
{
    const std::wstring rgba = Corpus(L"pngsuite/png/basn6a08.png"), rgb24 = Corpus(L"bmpsuite/g/rgb24.bmp");
    // Drops a file and types a hot spot for the first item it added. The answer is set before the
    // command because the dialog box is answered while the command runs.
    auto dropWithHotspot = [&](const std::wstring& file, int x, int y) {
        const size_t first = Document().items.size();
        Drop({file});
        Select(static_cast<int>(first));
        answerDialogBox = [x, y](HWND box) {
            SetDlgItemTextW(box, IDC_HOTSPOT_X, std::to_wstring(x).c_str());
            SetDlgItemTextW(box, IDC_HOTSPOT_Y, std::to_wstring(y).c_str());
            SendMessageW(box, WM_COMMAND, IDOK, 0);
            return IDOK;
        };
        Command(IDC_HOTSPOT);
    };
    // Replaces the answer left by dropWithHotspot, which would otherwise type a hot spot into the
    // question for the rate. The same function writes the .cur and the .ani file.
    auto create = [&](const std::wstring& path) {
        answerSaveDialog = [path](LPOPENFILENAMEW ofn) {
            std::wcscpy(ofn->lpstrFile, path.c_str());
            return TRUE;
        };
        answerDialogBox = [](HWND box) {  // the animated cursor's rate
            SetDlgItemTextW(box, IDC_RATE, L"250");
            SendMessageW(box, WM_COMMAND, IDOK, 0);
            return IDOK;
        };
        Command(IDC_CREATE);
        EXPECT_TRUE(messageBoxCalls.empty());
        return ReadWholeFile(path);
    };

    // A cursor theme's sizes from a master, a small image and an icon's entries.
    const std::wstring cursor = temp.Later(folder + L"\\command line.cur");
    // The icon at the end needs its own --hotspot 0,0 and --sizes none, because options carry over
    // from the image before. Its smallest entries are 16 x 16, where the point 100,37 would lie
    // outside. On the window's side the icon is dropped without a hot spot.
    CLIRESULT run = RunProgram({L"--output", cursor, L"--hotspot", L"5,3", rgba, L"--hotspot", L"100,37", L"--sizes",
                                L"96,64,48,32", png256, L"--hotspot", L"0,0", L"--sizes", L"none", icon});
    EXPECT_EQ(run.code, 0u) << Utf8(run.err);
    dropWithHotspot(rgba, 5, 3);
    dropWithHotspot(png256, 100, 37);
    EXPECT_TRUE(CommandWithDialog(IDC_SIZES, L"生成标准尺寸", [&](HWND box) {
        // Check box i belongs to kStandardSides[i]. All fourteen are set or cleared, so the checks
        // the dialog opens with have no effect on the result.
        for (int i = 0; i < 14; ++i) {
            const int side = kStandardSides[i];
            CheckDlgButton(box, IDC_SIZE_FIRST + i,
                           side == 96 || side == 64 || side == 48 || side == 32 ? BST_CHECKED : BST_UNCHECKED);
        }
        CheckDlgButton(box, IDC_SIZES_DELETESOURCE, BST_CHECKED);
        SendDlgItemMessageW(box, IDOK, BM_CLICK, 0, 0);
    }));
    Drop({icon});
    const std::vector<unsigned char> windowCursor = create(temp.Later(folder + L"\\window.cur"));
    // The file header takes 6 bytes, so anything longer has at least some entry data and the byte
    // at index 2 can be read.
    ASSERT_GT(windowCursor.size(), 6u);
    // The type field of the header: 1 is an icon and 2 a cursor.
    EXPECT_EQ(windowCursor[2], 2);
    EXPECT_TRUE(ReadWholeFile(cursor) == windowCursor);

    // Two frames at one rate.
    TearDown();
    // Starts again with an empty document, so the items of the .cur file do not become frames.
    SetUp();
    const std::wstring animated = temp.Later(folder + L"\\command line.ani");
    run = RunProgram({L"--output", animated, L"--rate", L"250", L"--hotspot", L"5,3", rgba, L"--hotspot", L"1,2", rgb24});
    EXPECT_EQ(run.code, 0u) << Utf8(run.err);
    dropWithHotspot(rgba, 5, 3);
    dropWithHotspot(rgb24, 1, 2);
    const std::vector<unsigned char> windowAnimated = create(temp.Later(folder + L"\\window.ani"));
    // 12 bytes are the RIFF mark, the length and the form type, so a longer file has at least one
    // chunk.
    ASSERT_GT(windowAnimated.size(), 12u);
    EXPECT_TRUE(ReadWholeFile(animated) == windowAnimated);

    // And listed by the program: each frame, then its entry with its hot spot.
    run = RunProgram({L"--list", animated});
    EXPECT_EQ(run.code, 0u) << Utf8(run.err);
    // The rate comes back as typed because 250 ms are exactly 15 sixtieths of a second. Most other
    // numbers would be rounded on the way. A position of 0 means that the output begins with this
    // text.
    EXPECT_EQ(run.out.find(L"frame 1 rate 250\r\n0 32 32 32 "), 0u) << Utf8(run.out);
    EXPECT_NE(run.out.find(L" 5,3\r\nframe 2 rate 250\r\n0 127 64 24 BMP "), std::wstring::npos) << Utf8(run.out);
    EXPECT_NE(run.out.find(L" 1,2\r\n"), std::wstring::npos);
}

// What the cursor options take: --sizes cursor and sizes of 1 to 256,
// --hotspot X,Y, --rate in milliseconds, rounded to the nearest 1/60 s.
// The parser, IsCommandLineRequest and --help all read the one table of options.
TEST(CommandLineOptions, OneTableServesTheParserAndHelp)
{
    const std::wstring help = CommandLineHelp();
    // 0 means not known yet. The first option sets the column and the others are held to it.
    size_t column = 0;
    for (size_t i = 0; i < kCommandLineOptionCount; ++i) {
        const CLIOPTION& option = kCommandLineOptions[i];
        SCOPED_TRACE(Utf8(option.name));
        // The line break and the two spaces tie the name to the start of a line, so a mention
        // inside a description does not match. The space searched for after it keeps a name from
        // matching the beginning of a longer one.
        std::wstring head = L"\r\n  " + std::wstring(option.name);
        if (option.valueId) head += L" " + LoadResourceText(option.valueId);
        const size_t at = help.find(head + L" ");
        ASSERT_NE(at, std::wstring::npos);
        // Every description starts at the same column; CJK characters take two.
        const size_t text = help.find_first_not_of(L' ', at + head.size());
        size_t width = 0;
        // Counts from after the line break to the start of the description. For two spaces, a name
        // of six letters, a space and a value of two CJK characters that is 2 + 6 + 1 + 4 = 13
        // columns, and then the padding.
        for (size_t i = at + 2; i < text; ++i) width += help[i] >= 0x2E80 ? 2 : 1;
        if (!column) column = width;
        EXPECT_EQ(width, column);
        const std::wstring description = LoadResourceText(option.helpId);
        EXPECT_EQ(help.compare(text, description.size(), description), 0);
        // The description must end its line, so text left over after it would be noticed.
        EXPECT_EQ(help.compare(text + description.size(), 2, L"\r\n"), 0);

        // The option stands after an image here, so the answer may not depend on its being the
        // first argument.
        EXPECT_EQ(IsCommandLineRequest({L"x.png", option.name}), option.startsCommandLine);
        CLIREQUEST request;
        FAILURE failure;
        std::vector<std::wstring> arguments = {option.name};
        if (option.valueId) arguments.push_back(L"value");
        // The result is ignored, since "value" is no good value for many options and there may be
        // no target. What counts is that the parser knows the name, so any other failure is
        // accepted.
        ParseCommandLine(arguments, request, failure);
        EXPECT_NE(failure.message, static_cast<UINT>(IDS_CLI_UNKNOWNOPTION));
        if (option.valueId) {
            // As the last argument the option has nothing after it to take as its value, and the
            // message must name that option.
            EXPECT_FALSE(ParseCommandLine({option.name}, request, failure));
            EXPECT_EQ(FailureText(failure), FormatText(IDS_CLI_MISSINGVALUE, {option.name}));
        }
    }
    CLIREQUEST request;
    FAILURE failure;
    EXPECT_FALSE(ParseCommandLine({L"--output", L"x.ico", L"--unknown", L"x.png"}, request, failure));
    EXPECT_EQ(FailureText(failure), L"未知的选项\u201C--unknown\u201D。用 --help 查看所有选项。");
    // Settings alone do not ask for the command line, even with an image after them.
    EXPECT_FALSE(IsCommandLineRequest({L"--alpha", L"--png", L"x.png"}));
}

TEST(ParseCommandLine, CursorOptions)
{
    const struct {
        std::vector<std::wstring> options;
        bool good;
        // The sizes expected after parsing, largest first and without repeats: 128,1,256,128
        // becomes 256, 128, 1.
        std::vector<int> sides;
        // True for the named set "cursor" and false for sizes given as numbers.
        bool upToImage;
        int32_t x, y;
        // The rate in sixtieths of a second, 6 when none is given. 17 ms are 1.02 and become 1,
        // 1000 ms are 60, and 1 ms is 0.06 and is raised to 1.
        uint32_t jiffies;
    } cases[] = {
        {{L"--sizes", L"cursor"}, true, {128, 96, 64, 48, 32}, true, 0, 0, 6},
        {{L"--sizes", L"128,1,256,128"}, true, {256, 128, 1}, false, 0, 0, 6},
        {{L"--sizes", L"257"}, false, {}, false, 0, 0, 6},
        {{L"--sizes", L"0"}, false, {}, false, 0, 0, 6},
        {{L"--hotspot", L"3,40"}, true, {}, false, 3, 40, 6},
        {{L"--hotspot", L"-1,2"}, false, {}, false, 0, 0, 6},
        {{L"--hotspot", L"3"}, false, {}, false, 0, 0, 6},
        {{L"--hotspot", L"3,4,5"}, false, {}, false, 0, 0, 6},
        {{L"--rate", L"17"}, true, {}, false, 0, 0, 1},
        {{L"--rate", L"25"}, true, {}, false, 0, 0, 2},  // 1.5 rounds up
        {{L"--rate", L"1000"}, true, {}, false, 0, 0, 60},
        {{L"--rate", L"1"}, true, {}, false, 0, 0, 1},  // at least 1
        {{L"--rate", L"0"}, false, {}, false, 0, 0, 6},
        {{L"--rate", L"fast"}, false, {}, false, 0, 0, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf8(c.options[0] + L" " + c.options[1]));
        std::vector<std::wstring> arguments = {L"--output", L"x.cur"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        arguments.push_back(L"image.png");
        CLIREQUEST request;
        FAILURE failure;
        // The parser returns a BOOL, and != FALSE makes it a bool that can be compared with the
        // expected one.
        ASSERT_EQ(ParseCommandLine(arguments, request, failure) != FALSE, c.good) << Utf8(FailureText(failure));
        const std::wstring message = FailureText(failure);
        if (!c.good) {
            // The message repeats the option with the value as typed, such as "--hotspot 3,4,5".
            // The other columns of a failing row are not looked at.
            EXPECT_NE(message.find(c.options[0] + L" " + c.options[1]), std::wstring::npos) << Utf8(message);
            continue;
        }
        const CLIIMAGE& image = request.images.at(0);
        EXPECT_EQ(image.sides, c.sides);
        EXPECT_EQ(image.sidesUpToImage, c.upToImage);
        // The flag tells a hot spot of 0,0 that was given from none at all, which the coordinates
        // alone cannot.
        EXPECT_EQ(image.hasHotspot, c.options[0] == L"--hotspot");
        EXPECT_EQ(image.hotspotX, c.x);
        EXPECT_EQ(image.hotspotY, c.y);
        EXPECT_EQ(image.jiffies, c.jiffies);
    }
}

// Each failure: its exit code, a message naming what failed, and no file made
// or an existing one left as it was; from Pictavor.com and Pictavor.exe alike.
TEST_F(CommandLine, FailuresTellTheFileAndLeaveTheTargetAsItWas)
{
    const std::wstring rgba = Corpus(L"pngsuite/png/basn6a08.png"), pal8 = Corpus(L"bmpsuite/g/pal8.bmp");
    // Nine bytes of plain text under a .png name: the ending must not be enough to make it an
    // image.
    const std::wstring junk = temp.Write(folder + L"\\junk.png", {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm'});
    // An animated cursor's first chunk, and a form longer than the file.
    const std::wstring damagedAni = temp.Write(
        folder + L"\\damaged.ani", {'R', 'I', 'F', 'F', 200, 0, 0, 0, 'A', 'C', 'O', 'N', 'a', 'n', 'i', 'h', 36, 0, 0, 0});
    const struct {
        const char* name;
        std::vector<std::wstring> arguments;  // after --output TARGET
        // 1 for a mistake in the arguments, 2 for a file that cannot be read as needed, 3 for an
        // icon that cannot be made from readable files.
        DWORD code;
        // A part of the message, looked for anywhere in the error output, so the text around it
        // may change.
        std::wstring message;
    } cases[] = {
        {"unknown option", {L"--bogus", rgba}, 1, L"未知的选项“--bogus”"},
        {"--mask without a file", {rgba, L"--mask"}, 1, L"选项“--mask”缺少值"},
        {"an option for the mask", {L"--mask", L"--alpha", rgba}, 1, L"选项“--mask”缺少值"},
        {"--mask before no image", {rgba, L"--mask", pal8}, 1, L"后面没有图像"},
        {"no image", {}, 1, L"没有要放入图标的图像"},
        {"bad corner", {L"--corner", L"middle", rgba}, 1, L"--corner middle"},
        {"bad colour", {L"--color", L"#12345", rgba}, 1, L"--color #12345"},
        {"two custom colours", {L"--color", L"#123456", rgba, L"--color", L"#654321", rgba}, 1, L"自定义透明色"},
        {"missing image", {folder + L"\\missing.png"}, 2, L"找不到文件“missing.png”"},
        {"not an image", {junk}, 2, L"“junk.png”不是有效的图像文件"},
        {"mask of another size", {L"--mask", pal8, rgba}, 2, L"“pal8.bmp”与图像的大小不一样"},
        {"--alpha on 24 bits", {L"--alpha", Corpus(L"bmpsuite/g/rgb24.bmp")}, 3, L"“rgb24.bmp”不是 32 位图像"},
        {"a size larger than the image", {L"--sizes", L"48", rgba}, 3, L"“basn6a08.png”小于要生成的尺寸"},
        {"a hot spot outside the image", {L"--hotspot", L"32,0", rgba}, 1,
         L"热点不在图像“basn6a08.png”之内（--hotspot 32,0）"},
        {"a rate of 0", {L"--rate", L"0", rgba}, 1, L"--rate 0"},
        {"a damaged animated cursor", {damagedAni}, 2, L"“damaged.ani”不是有效的图像文件"},
    };
    const std::vector<unsigned char> old = {'o', 'l', 'd'};
    // Each case, way: bit 0 Pictavor.exe, bit 1 an existing target.
    std::vector<std::pair<size_t, int>> runs;
    // Sixteen cases in four ways make 64 starts of the program. Way 3, for example, is
    // Pictavor.exe with an existing target.
    for (size_t i = 0; i < std::size(cases); ++i)
        for (int way = 0; way < 4; ++way) runs.emplace_back(i, way);
    // The first numbers are positions in the table above: 0 is the unknown option, 9 the file that
    // is not an image, 12 the size larger than the image. A row put in before them shifts them,
    // and these must then be changed too.
    if (kFewStarts) runs = {{0, 3}, {9, 1}, {12, 2}};  // exit codes 1, 2 and 3
    for (const auto& [index, way] : runs) {
        const auto& c = cases[index];
        const wchar_t* program = way % 2 ? L"Pictavor.exe" : L"Pictavor.com";
        const bool existing = way >= 2;
        SCOPED_TRACE(testing::Message() << c.name << ", " << Utf8(program) << (existing ? ", existing" : ""));
        const std::wstring target = temp.Later(folder + L"\\target.ico");
        // The way before may have left a target, and a case without an existing one must start
        // with none.
        DeleteFileW(target.c_str());
        if (existing) WriteWholeFile(target, old.data(), old.size());
        std::vector<std::wstring> arguments = {L"--output", target};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const CLIRESULT run = RunProgram(arguments, program);
        EXPECT_EQ(run.code, c.code);
        EXPECT_NE(run.err.find(c.message), std::wstring::npos) << Utf8(run.err);
        // Messages belong on standard error. Output on the other stream would reach whoever reads
        // the program's results.
        EXPECT_TRUE(run.out.empty());
        EXPECT_FALSE(run.sawWindow);
        if (existing)
            EXPECT_EQ(ReadWholeFile(target), old);
        else
            EXPECT_EQ(GetFileAttributesW(target.c_str()), INVALID_FILE_ATTRIBUTES);
        // A failed run may not leave its temporary file next to the target either.
        EXPECT_TRUE(ListFiles(folder, L"~pictavor-*").empty());
    }
}

TEST_F(CommandLine, TargetsThatCannotBeWrittenFailWithCode3)
{
    const std::wstring rgba = Corpus(L"pngsuite/png/basn6a08.png");
    const std::vector<unsigned char> old = {'o', 'l', 'd'};
    // A "%s" in the name stays the name's: the system's reason goes after it.
    const std::wstring readOnly = temp.Write(folder + L"\\read only %s.ico", old);
    ASSERT_TRUE(SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
    CLIRESULT run = RunProgram({L"--output", readOnly, rgba});
    // Put back before the checks, so that the file can be deleted even when one of them fails.
    SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(run.code, 3u);
    const std::wstring said = L"无法写入图标“" + readOnly + L"”：";
    EXPECT_EQ(run.err.find(said), 0u) << Utf8(run.err);
    // Two characters would be no more than a line break, so a longer text means that a reason
    // follows the colon.
    EXPECT_GT(run.err.size(), said.size() + 2);
    EXPECT_EQ(ReadWholeFile(readOnly), old);

    // The target is named by its full path, however it was typed, at any length.
    const std::wstring longFolder = LongFolder(temp);
    const struct {
        const char* name;
        // What is typed after --output. Two of the rows go into a folder and out again with "..",
        // and this must be gone from the name in the message.
        std::wstring output;
        // The folder the child starts in, which the relative row needs. nullptr leaves it in the
        // folder of this process.
        const wchar_t* current;
        std::wstring full;
    } missing[] = {
        {"full", folder + L"\\no such folder\\icon.ico", nullptr, folder + L"\\no such folder\\icon.ico"},
        {"relative", L"sub\\..\\no such folder\\icon.ico", folder.c_str(), folder + L"\\no such folder\\icon.ico"},
        {"longer than 260", longFolder + L"\\x\\..\\no such folder\\icon.ico", nullptr,
         longFolder + L"\\no such folder\\icon.ico"},
    };
    for (const auto& m : missing) {
        SCOPED_TRACE(m.name);
        run = RunProgram({L"--output", m.output, rgba}, L"Pictavor.com", m.current);
        EXPECT_EQ(run.code, 3u);
        EXPECT_EQ(run.err.find(L"无法写入图标“" + m.full + L"”："), 0u) << Utf8(run.err);
        // A missing folder is reported and not made.
        EXPECT_EQ(GetFileAttributesW((folder + L"\\no such folder").c_str()), INVALID_FILE_ATTRIBUTES);
        EXPECT_FALSE(run.sawWindow);
    }
}

// Names in scripts outside the code page, in every argument: the image, the
// mask, the target, and the file a message names.
TEST_F(CommandLine, UnicodeNamesInEveryArgument)
{
    // Korean, Greek and Arabic, an emoji that takes two UTF-16 units, an accent written as a
    // separate character, and Chinese. The separate accent shows that names are passed on as they
    // are and not composed into one letter.
    std::vector<const wchar_t*> stems = {L"아이콘", L"εικόνα", L"أيقونة", L"🎨 palette", L"e\u0301cole", L"图标真誠"};
    if (kFewStarts) stems = {L"🎨 palette"};
    for (const wchar_t* stem : stems) {
        SCOPED_TRACE(Utf8(stem));
        const std::wstring base = folder + L"\\" + stem;
        const std::wstring image = temp.Write(base + L".png", RampPng(16, 16, 32));
        const std::wstring mask = temp.Write(base + L" mask.bmp", RampBmp(16, 16, 24));
        const std::wstring target = temp.Later(base + L".ico");
        // The mask goes with the first image and --opaque with the second, which makes two
        // entries.
        CLIRESULT run = RunProgram({L"--output", target, L"--mask", mask, image, L"--opaque", image});
        EXPECT_EQ(run.code, 0u) << Utf8(run.err);
        const std::vector<unsigned char> written = ReadWholeFile(target);
        ASSERT_GT(written.size(), 6u);
        // The low byte of the number of entries in the header.
        EXPECT_EQ(written[4], 2);

        run = RunProgram({L"--output", target, base + L" missing.bmp"});
        EXPECT_EQ(run.code, 2u);
        EXPECT_NE(run.err.find(std::wstring(L"找不到文件“") + stem + L" missing.bmp”"), std::wstring::npos)
            << Utf8(run.err);
        // The run above failed on its image, so the icon from the first run must still be there
        // unchanged.
        EXPECT_EQ(ReadWholeFile(target), written);

        run = RunProgram({L"--list", target}, L"Pictavor.exe");
        EXPECT_EQ(run.code, 0u);
        // One line for each of the two entries.
        EXPECT_EQ(std::count(run.out.begin(), run.out.end(), L'\n'), 2);
        EXPECT_FALSE(run.sawWindow);
    }
}

// One line per entry: index, width, height, bits, PNG or BMP, bytes, offset.
TEST_F(CommandLine, ListsEveryEntryKindAndAProgramsFirstGroup)
{
    CLIRESULT run = RunProgram({L"--list", icon});
    EXPECT_EQ(run.code, 0u) << Utf8(run.err);
    const std::vector<unsigned char> file = ReadWholeFile(icon);
    std::wstring expected;
    // The kinds in the order in which SetUp puts them into the icon.
    const int sides[] = {16, 16, 32, 24, 48, 32, 16, 64}, bits[] = {1, 4, 8, 16, 24, 32, 24, 32};
    for (int i = 0; i < 8; ++i) {
        // The records follow a header of 6 bytes and take 16 bytes each, so the last of the eight
        // starts at 6 + 16 * 7 = 118. The length of the image is at byte 8 of a record and its
        // offset at byte 12, both with the low byte first.
        const unsigned char* r = &file[6 + 16 * i];
        const uint32_t bytes = r[8] | r[9] << 8 | r[10] << 16 | r[11] << 24;
        const uint32_t offset = r[12] | r[13] << 8 | r[14] << 16 | r[15] << 24;
        expected += std::to_wstring(i) + L" " + std::to_wstring(sides[i]) + L" " + std::to_wstring(sides[i]) + L" " +
                    std::to_wstring(bits[i]) + (i == 7 ? L" PNG " : L" BMP ") + std::to_wstring(bytes) + L" " +
                    std::to_wstring(offset) + L"\r\n";
    }
    EXPECT_EQ(run.out, expected);
    EXPECT_TRUE(run.err.empty());

    const std::wstring program = WineProgramPathsWithOneGroup().at(0);
    std::vector<ICONGROUP> groups;
    ASSERT_TRUE(ListIconGroupsOfFile(program, groups));
    run = RunProgram({L"--list", program});
    EXPECT_EQ(run.code, 0u);
    // The program has a single group, so the number of lines must be the number of sizes in it.
    EXPECT_EQ(static_cast<size_t>(std::count(run.out.begin(), run.out.end(), L'\n')), groups[0].sizes.size());
    // Entries taken from a program have a dash in the last column, where those of an icon file
    // have their offset.
    EXPECT_NE(run.out.find(L" -\r\n"), std::wstring::npos);

    // Not icons, or too short to hold an icon's count.
    std::vector<std::wstring> notIcons = {temp.Write(folder + L"\\four.ico", {0, 0, 1, 0}),
                                          temp.Write(folder + L"\\five.ico", {0, 0, 1, 0, 1}),
                                          Corpus(L"bmpsuite/g/rgb24.bmp")};
    if (kFewStarts) notIcons.resize(1);
    for (const std::wstring& file : notIcons) {
        run = RunProgram({L"--list", file});
        EXPECT_EQ(run.code, 2u);
        // The message has the name without its folder. Both separators are searched for because
        // the test data paths contain forward slashes.
        EXPECT_NE(run.err.find(file.substr(file.find_last_of(L"\\/") + 1)), std::wstring::npos) << Utf8(run.err);
        EXPECT_TRUE(run.out.empty());
    }
}

// --list reads an icon as Add reads it, in process: a file the command line's
// Add refuses is refused with its exit code and message, and a file it reads
// in part is listed one line per record in order, each skipped entry's line
// naming why, beside Add's warning.
TEST(ListIconFile, RefusesWhatAddRefusesAndNamesTheEntriesItSkips)
{
    std::vector<HOSTILEICON> cases = HostileIcons();
    // One record of '0' characters and nothing else: 48 x 48, 12,336 bits, 808,464,432 bytes.
    std::vector<unsigned char> zeros = {0, 0, 1, 0, 1, 0};
    // 22 bytes are the header of 6 and one record of 16. resize keeps the header and fills the
    // record with the character '0', which is 0x30 or 48.
    zeros.resize(22, '0');
    cases.push_back({"a 22-byte icon", zeros, ICONERR_ENTRY_OUTSIDE_FILE, 0, false});
    // The middle one of three records past the end of the file.
    SOUNDICON sound;
    std::vector<unsigned char> three = MakeIconFile({sound.bitmap, sound.png, sound.bitmap});
    // 6 + 16 + 12 = 34 is where the offset field of the second record lies. The new offset is 4
    // bytes before the end, so the image starts inside the file and runs past it. The first and
    // third entries stay readable, hence the 2 below.
    Put32(three, 6 + 16 + 12, static_cast<uint32_t>(three.size()) - 4);
    cases.push_back({"the middle entry outside the file", three, ICONERR_ENTRY_OUTSIDE_FILE, 2, false});

    const std::wstring path = TempFilePath(L"listed.ico"), target = TempFilePath(L"listed-built.ico");
    for (const HOSTILEICON& c : cases) {
        // --list lists icons and programs only; Add also takes a BMP file.
        if (DetectFileKind(c.file.data(), c.file.size()) == FILEKIND_BMP) continue;
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteWholeFile(path, c.file.data(), c.file.size()));
        CLIREQUEST request;
        FAILURE failure;
        std::wstring added, listed, out;
        ASSERT_TRUE(ParseCommandLine({L"--output", target, path}, request, failure));
        // Add's way through the command line. Its message is kept in `added`, the one of the
        // listing in `listed`, and the two must be the same for refused files as well as for
        // partly read ones.
        const int addCode = BuildIconFromCommandLine(request, added);
        const int listCode = ListIconFile(path.c_str(), out, listed);
        EXPECT_EQ(listed, added);
        if (c.entries == 0) {
            EXPECT_EQ(addCode, CLIEXIT_UNREADABLE);
            EXPECT_EQ(listCode, CLIEXIT_UNREADABLE);
            EXPECT_TRUE(out.empty()) << Utf8(out);
            continue;
        }
        EXPECT_EQ(listCode, CLIEXIT_WRITTEN);
        std::vector<std::wstring> lines;
        // Cuts the output at each line break. A last line without one would not be counted, and
        // the comparison with the number of records would then fail.
        for (size_t at = 0, end; (end = out.find(L"\r\n", at)) != std::wstring::npos; at = end + 2)
            lines.push_back(out.substr(at, end - at));
        // The number of records that the file itself claims, from bytes 4 and 5 of the header, low
        // byte first.
        const size_t records = c.file[4] | c.file[5] << 8;
        ASSERT_EQ(lines.size(), records) << Utf8(out);
        size_t skipped = 0;
        for (size_t i = 0; i < lines.size(); ++i) {
            // With 0 as the position, rfind tests just the start of the line. A skipped entry thus
            // keeps its own number and the ones after it do not move up.
            EXPECT_EQ(lines[i].rfind(std::to_wstring(i) + L" ", 0), 0u) << Utf8(lines[i]);
            if (lines[i].find(L"无法读取") == std::wstring::npos) continue;
            // The first skipped entry is the one whose cause the reader keeps.
            const std::string reason = IconErrorName(c.error) + 8;
            if (skipped++ == 0) {
                EXPECT_NE(lines[i].find(L"（" + std::wstring(reason.begin(), reason.end()) + L"）"), std::wstring::npos)
                    << Utf8(lines[i]);
            }
        }
        // For the file with three records of which two can be read, exactly one line may say that
        // its entry was not.
        EXPECT_EQ(skipped, records - c.entries);
        // There is a warning if an entry was skipped and none if all were read.
        EXPECT_EQ(skipped != 0, !listed.empty());
    }
    DeleteFileW(path.c_str());
    DeleteFileW(target.c_str());
}

// The command line run in this process (no start of the program), its
// standard output and error caught in files.
CLIRESULT RunHere(const std::vector<std::wstring>& arguments)
{
    // sawWindow stays false here, as nothing looks for windows, so a test gains nothing from
    // checking it after RunHere.
    CLIRESULT result;
    const std::wstring outPath = TempFilePath(L"here-out.txt"), errPath = TempFilePath(L"here-err.txt");
    HANDLE out = CreateFileW(outPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    HANDLE err = CreateFileW(errPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    const HANDLE oldOut = GetStdHandle(STD_OUTPUT_HANDLE), oldErr = GetStdHandle(STD_ERROR_HANDLE);
    // The standard handles belong to the whole process. They are put back right after the call,
    // before any check can report, or the test's own output would end up in these files.
    SetStdHandle(STD_OUTPUT_HANDLE, out);
    SetStdHandle(STD_ERROR_HANDLE, err);
    result.code = static_cast<DWORD>(RunCommandLine(arguments));
    SetStdHandle(STD_OUTPUT_HANDLE, oldOut);
    SetStdHandle(STD_ERROR_HANDLE, oldErr);
    // The files were opened without sharing, so they must be closed before they can be read.
    CloseHandle(out);
    CloseHandle(err);
    for (auto [path, text] : {std::make_pair(&outPath, &result.out), std::make_pair(&errPath, &result.err)}) {
        const std::vector<unsigned char> bytes = ReadWholeFile(*path);
        *text = FromUtf8(std::string(bytes.begin(), bytes.end()));
        DeleteFileW(path->c_str());
    }
    return result;
}

// A program at a path of more than 300 characters, through folders named with
// Chinese characters and an emoji: listed, and made into the window's icon.
TEST_F(CommandLine, AProgramAtALongPathIsListedAndAdded)
{
    const std::wstring source = WineProgramPathsWithOneGroup().at(0);
    const std::wstring longFolder = LongFolder(temp);
    const std::wstring program = temp.Copy(source, longFolder + L"\\程序 🎨.exe");
    // Well past the 260 characters of MAX_PATH, so a buffer of that size anywhere on the way would
    // not do.
    ASSERT_GT(program.size(), 300u);
    std::vector<ICONGROUP> groups;
    ASSERT_TRUE(ListIconGroupsOfFile(source, groups));

    CLIRESULT run = RunHere({L"--list", program});
    EXPECT_EQ(run.code, 0u) << Utf8(run.err);
    EXPECT_EQ(static_cast<size_t>(std::count(run.out.begin(), run.out.end(), L'\n')), groups[0].sizes.size());
    EXPECT_TRUE(run.err.empty()) << Utf8(run.err);

    const std::wstring target = temp.Later(longFolder + L"\\图标 🎨.ico");
    run = RunHere({L"--output", target, program});
    EXPECT_EQ(run.code, 0u) << Utf8(run.err);
    // The program is added without options, and it has one group, so dropping it on the window
    // raises no question about which to take.
    EXPECT_EQ(ReadWholeFile(target), WindowIcon({{{}, program}}));
}

TEST_F(CommandLine, HelpListsEveryOption)
{
    std::vector<const wchar_t*> programs = {L"Pictavor.com", L"Pictavor.exe"};
    if (kFewStarts) programs.resize(1);  // Pictavor.exe's help below
    for (const wchar_t* program : programs) {
        const CLIRESULT run = RunProgram({L"--help"}, program);
        EXPECT_EQ(run.code, 0u);
        // The child's text has gone through a pipe as UTF-8 and must still equal the text made in
        // this process.
        EXPECT_EQ(run.out, CommandLineHelp());
        for (size_t i = 0; i < kCommandLineOptionCount; ++i)
            EXPECT_NE(run.out.find(L"  " + std::wstring(kCommandLineOptions[i].name) + L" "), std::wstring::npos)
                << Utf8(kCommandLineOptions[i].name);
        EXPECT_FALSE(run.sawWindow);
    }
    // Settings may come before the option that asks for the command line.
    const CLIRESULT late = RunProgram({L"--alpha", L"--help"}, L"Pictavor.exe");
    // --alpha alone does not start the command line, so the program has to look past it to find
    // --help.
    EXPECT_EQ(late.code, 0u);
    EXPECT_NE(late.out.find(L"--output "), std::wstring::npos);
    EXPECT_FALSE(late.sawWindow);

    const CLIRESULT none = RunProgram({});
    // Without arguments Pictavor.com reports a mistake in the arguments, and its message must
    // point to --output.
    EXPECT_EQ(none.code, 1u);
    EXPECT_NE(none.err.find(L"--output"), std::wstring::npos);
}

}  // namespace
