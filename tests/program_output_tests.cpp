// tests/program_output_tests.cpp - an icon written into a program from the
// command line and from the window's Create, --group, and --recompress.
#include <gtest/gtest.h>
#include <windows.h>

#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cwchar>
#include <string>
#include <vector>

#include "commandline/command_line_args.h"
#include "commandline/command_line_build.h"
#include "commandline/command_line_list.h"
#include "document/failure.h"
#include "icon/program_icons.h"
#include "imaging/png_reader.h"
#include "model/byte_reader.h"
#include "resources/resource.h"
#include "support/bitmaps.h"
#include "support/dialog_fixture.h"
#include "support/icon_samples.h"
#include "support/program_writes.h"
#include "support/test_support.h"

namespace {

void PutBig32(std::vector<unsigned char>& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(v >> shift));
}

void PutChunk(std::vector<unsigned char>& out, const char* type, const std::vector<unsigned char>& data)
{
    PutBig32(out, static_cast<uint32_t>(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutBig32(out, static_cast<uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

// An 8-bit RGBA PNG as a plain writer makes it: no filter, zlib at level 1.
// Its colours vary smoothly, with fully transparent pixels of many colours.
std::vector<unsigned char> PlainPng(int side)
{
    std::vector<unsigned char> raw;
    for (int y = 0; y < side; ++y) {
        raw.push_back(0);
        for (int x = 0; x < side; ++x) {
            const unsigned char alpha = (x + y) % 7 == 0 ? 0 : static_cast<unsigned char>(255 - x / 2);
            for (unsigned char v : {static_cast<unsigned char>(x), static_cast<unsigned char>(y),
                                    static_cast<unsigned char>((x * y) / 256), alpha})
                raw.push_back(v);
        }
    }
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<unsigned char> zlib(size);
    compress2(zlib.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 1);
    zlib.resize(size);
    std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}, header;
    PutBig32(header, static_cast<uint32_t>(side));
    PutBig32(header, static_cast<uint32_t>(side));
    for (unsigned char b : {8, 6, 0, 0, 0}) header.push_back(b);
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", zlib);
    PutChunk(png, "IEND", {});
    return png;
}

// The samples a PNG decodes to, as stored, top row first.
std::vector<uint32_t> DecodedPixels(const std::vector<unsigned char>& png)
{
    HBITMAP image = DecodePngBytes(png.data(), png.size(), PNGREAD_STORED_SAMPLES);
    if (!image) return {};
    std::vector<uint32_t> pixels = ReadPixels32(image);
    DeleteObject(image);
    return pixels;
}

void PutU32(unsigned char* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> 8 * i);
}

struct RUN {
    int code;
    std::wstring messages;
};

// The command line in this process: its arguments read, then built.
RUN Build(const std::vector<std::wstring>& arguments)
{
    CLIREQUEST request;
    FAILURE failure;
    if (!ParseCommandLine(arguments, request, failure)) return {CLIEXIT_USAGE, FailureText(failure)};
    RUN run = {0, L""};
    run.code = BuildIconFromCommandLine(request, run.messages);
    return run;
}

class ProgramOutput : public MainDialog {
protected:
    void SetUp() override
    {
        MainDialog::SetUp();
        folder = temp.Folder(TempFilePath(L"program output"));
        master = temp.Write(folder + L"\\master.png", RampPng(64, 64, 32));
        source = WineProgramPaths()[0];
    }
    TempFiles temp;
    std::wstring folder, master, source;
};

// The program gets the icon the same command writes as an .ico, in the group
// --group names (its first by default); every other resource and byte is kept.
TEST_F(ProgramOutput, TheCommandLineWritesTheIconIntoTheProgramsGroup)
{
    const std::vector<unsigned char> original = ReadWholeFile(source);
    const std::wstring icon = temp.Later(folder + L"\\same.ico");
    ASSERT_EQ(Build({L"--output", icon, L"--sizes", L"16,32,48", master}).code, CLIEXIT_WRITTEN);
    const std::vector<unsigned char> expected = ReadWholeFile(icon);

    const struct {
        std::vector<std::wstring> group;
        RESOURCENAME name;
    } cases[] = {
        {{}, {}},                          // the first group, the one Explorer shows
        {{L"--group", L"7"}, {L"", 7}},    // a group the program lacks is added
        {{L"--group", L"mainicon"}, {L"MAINICON", 0}},  // a name in capitals, as resource compilers keep it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.group.empty() ? "first" : Utf8(c.group[1]));
        const std::wstring program = temp.Write(folder + L"\\app.exe", original);
        std::vector<std::wstring> arguments = {L"--output", program};
        arguments.insert(arguments.end(), c.group.begin(), c.group.end());
        for (const wchar_t* a : {L"--sizes", L"16,32,48"}) arguments.push_back(a);
        arguments.push_back(master);
        const RUN run = Build(arguments);
        ASSERT_EQ(run.code, CLIEXIT_WRITTEN) << Utf8(run.messages);
        EXPECT_TRUE(run.messages.empty()) << Utf8(run.messages);
        EXPECT_EQ(CheckWrittenProgram(original, ReadWholeFile(program), expected, c.name, 0), "");

        // --list reads the same group back.
        std::wstring out, messages;
        const std::wstring group = c.group.empty() ? std::wstring() : c.group[1];
        EXPECT_EQ(ListIconFile(program.c_str(), out, messages, group), CLIEXIT_WRITTEN) << Utf8(messages);
        EXPECT_EQ(out.substr(0, out.find(L"\r\n")), L"0 48 48 32 BMP 9640 -");
    }
    // A group the program lacks is named by --list.
    std::wstring out, messages;
    EXPECT_EQ(ListIconFile(source.c_str(), out, messages, L"NOSUCHGROUP"), CLIEXIT_UNREADABLE);
    EXPECT_EQ(messages, L"\u201C" + source.substr(source.find_last_of(L"\\/") + 1) +
                            L"\u201D中没有图标组 NOSUCHGROUP。\r\n");
}

// A program that can't be read (exit code 2) or written (3) is left byte for
// byte as it was, and the message names it.
TEST_F(ProgramOutput, AProgramThatCantBeWrittenIsLeftAsItWas)
{
    std::vector<unsigned char> signedProgram = ReadWholeFile(source);
    {
        // A certificate table after the image: its directory entry is a file offset.
        const uint32_t pe = GetU32(signedProgram.data() + 0x3C);
        const bool wide = GetU16(signedProgram.data() + pe + 24) == IMAGE_NT_OPTIONAL_HDR64_MAGIC;
        const size_t entry = pe + 24 +
                             (wide ? offsetof(IMAGE_OPTIONAL_HEADER64, DataDirectory)
                                   : offsetof(IMAGE_OPTIONAL_HEADER32, DataDirectory)) +
                             8 * IMAGE_DIRECTORY_ENTRY_SECURITY;
        const uint32_t at = static_cast<uint32_t>(signedProgram.size());
        PutU32(signedProgram.data() + entry, at);
        PutU32(signedProgram.data() + entry + 4, 16);
        const unsigned char certificate[16] = {16, 0, 0, 0, 0, 2, 2, 0, 0x30, 0x82, 1, 2, 3, 4, 5, 6};
        signedProgram.insert(signedProgram.end(), certificate, certificate + 16);
    }
    std::vector<unsigned char> damaged = ReadWholeFile(source);
    damaged[0] = 'Z';
    const std::wstring full = folder + L"\\";
    const struct {
        const wchar_t* name;
        std::vector<unsigned char> bytes;  // none: no such file
        bool readOnly;
        int code;
        std::wstring message;
    } cases[] = {
        {L"signed.exe", signedProgram, false, CLIEXIT_NOT_WRITTEN,
         L"\u201C" + full + L"signed.exe\u201D有数字签名：写入图标会使签名失效，程序保持不变。请在签名之前写入图标。"},
        {L"damaged.exe", damaged, false, CLIEXIT_UNREADABLE, L"\u201Cdamaged.exe\u201D不是有效的程序，无法写入图标。"},
        {L"missing.dll", {}, false, CLIEXIT_UNREADABLE, L"找不到文件\u201Cmissing.dll\u201D。"},
        {L"read-only.exe", ReadWholeFile(source), true, CLIEXIT_NOT_WRITTEN,
         L"无法写入图标\u201C" + full + L"read-only.exe\u201D："},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf8(c.name));
        const std::wstring program = folder + L"\\" + c.name;
        if (!c.bytes.empty()) temp.Write(program, c.bytes);
        if (c.readOnly) SetFileAttributesW(program.c_str(), FILE_ATTRIBUTE_READONLY);
        const RUN run = Build({L"--output", program, master});
        EXPECT_EQ(run.code, c.code);
        EXPECT_EQ(run.messages.compare(0, c.message.size(), c.message), 0) << Utf8(run.messages);
        if (c.bytes.empty()) EXPECT_EQ(GetFileAttributesW(program.c_str()), INVALID_FILE_ATTRIBUTES);
        else EXPECT_EQ(ReadWholeFile(program), c.bytes);
        if (c.readOnly) SetFileAttributesW(program.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
}

// Create's Save dialog offers programs: the icon goes into the group the
// user picks of several, and the next Create offers the program.
TEST_F(ProgramOutput, CreateWritesIntoTheGroupChosenOfAProgram)
{
    std::vector<ICONGROUP> groups;
    for (const std::wstring& path : WineProgramPaths())
        if (ListIconGroupsOfFile(path, groups) && groups.size() > 1) {
            source = path;
            break;
        }
    ASSERT_GT(groups.size(), 1u);
    const std::vector<unsigned char> original = ReadWholeFile(source);
    const std::wstring program = temp.Write(folder + L"\\app.exe", original);
    Drop({master});
    answerSaveDialog = [&](LPOPENFILENAMEW ofn) {
        std::wcscpy(ofn->lpstrFile, program.c_str());
        ofn->nFilterIndex = 4;
        return TRUE;
    };
    dialogBoxCalls.clear();
    answerDialogBox = [](HWND box) -> INT_PTR {  // the second group, by a double click
        SendDlgItemMessageW(box, IDC_GROUPLIST, LB_SETCURSEL, 1, 0);
        SendMessageW(box, WM_COMMAND, MAKEWPARAM(IDC_GROUPLIST, LBN_DBLCLK),
                     reinterpret_cast<LPARAM>(GetDlgItem(box, IDC_GROUPLIST)));
        return IDOK;
    };
    messageBoxCalls.clear();
    Command(IDC_CREATE);
    EXPECT_TRUE(messageBoxCalls.empty());
    ASSERT_EQ(dialogBoxCalls.size(), 1u);
    EXPECT_EQ(dialogBoxCalls[0], static_cast<UINT>(IDD_CHOOSEICON));
    const std::wstring icon = temp.Later(folder + L"\\same.ico");
    ASSERT_EQ(Build({L"--output", icon, master}).code, CLIEXIT_WRITTEN);
    EXPECT_EQ(CheckWrittenProgram(original, ReadWholeFile(program), ReadWholeFile(icon),
                                  RESOURCENAME{groups[1].name, groups[1].id}, 0),
              "");
    EXPECT_EQ(Document().writtenPath, program);
}

// --recompress writes a kept PNG anew when that makes it smaller, with the
// same pixels; without it the file's own bytes are kept.
TEST_F(ProgramOutput, RecompressWritesKeptPngsSmallerWithTheSamePixels)
{
    const std::vector<unsigned char> plain = PlainPng(256);
    ASSERT_FALSE(DecodedPixels(plain).empty());
    const std::wstring png = temp.Write(folder + L"\\plain.png", plain);
    const std::wstring kept = temp.Later(folder + L"\\kept.ico"), smaller = temp.Later(folder + L"\\smaller.ico");
    ASSERT_EQ(Build({L"--output", kept, png}).code, CLIEXIT_WRITTEN);
    ASSERT_EQ(Build({L"--output", smaller, L"--recompress", png}).code, CLIEXIT_WRITTEN);
    const std::vector<unsigned char> keptIcon = ReadWholeFile(kept), smallerIcon = ReadWholeFile(smaller);
    ASSERT_EQ(keptIcon.size(), 22 + plain.size());
    EXPECT_TRUE(std::equal(plain.begin(), plain.end(), keptIcon.begin() + 22));
    ASSERT_LT(smallerIcon.size(), keptIcon.size());
    EXPECT_EQ(GetU32(smallerIcon.data() + 14), smallerIcon.size() - 22);  // the record's size follows
    const std::vector<unsigned char> entry(smallerIcon.begin() + 22, smallerIcon.end());
    EXPECT_EQ(DecodedPixels(entry), DecodedPixels(plain));
    // And again from the icon it wrote: its PNG entry is kept, or written anew.
    const std::wstring again = temp.Later(folder + L"\\again.ico");
    ASSERT_EQ(Build({L"--output", again, L"--recompress", kept}).code, CLIEXIT_WRITTEN);
    EXPECT_EQ(ReadWholeFile(again), smallerIcon);
}

}  // namespace
