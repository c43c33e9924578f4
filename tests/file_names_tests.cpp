// tests/file_names_tests.cpp - files of any name and paths of any length, as
// the user gives them: on the command line, by a drop, in the Open dialog, as
// an alpha mask and as the Save target. CTest runs these under several system
// code pages; none of them holds every name.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <cwchar>

#include "resources/resource.h"

#include "support/bitmaps.h"
#include "support/dialog_fixture.h"
#include "support/test_support.h"

namespace {

const wchar_t* const kStems[] = {
    L"아이콘",        // Hangul
    L"εικόνα",       // Greek
    L"أيقونة",       // Arabic
    L"🎨 palette",   // an emoji outside the Basic Multilingual Plane: two UTF-16 units
    L"e\u0301cole",  // "e" and a combining acute accent, left uncomposed
    L"图标真誠",      // in code page 936 the last byte is 0x5C, a backslash
};

// Every stem as a 16 x 16 BMP and PNG file in one folder, whose own name ends
// in the character whose code page 936 form ends in 0x5C.
struct NAMEDFILES {
    std::wstring folder;
    std::vector<std::wstring> names, paths;
};

NAMEDFILES MakeNamedFiles(TempFiles& temp)
{
    NAMEDFILES made;
    made.folder = temp.Folder(TempFilePath(L"names 真誠"));
    for (const wchar_t* extension : {L".bmp", L".png"})
        for (const wchar_t* stem : kStems) {
            const std::wstring name = stem + std::wstring(extension);
            made.names.push_back(name);
            made.paths.push_back(temp.Write(made.folder + L"\\" + name,
                                            extension[1] == L'b' ? RampBmp(16, 16, 24) : RampPng(16, 16, 32)));
        }
    return made;
}

bool IsIconFile(const std::vector<unsigned char>& file)
{
    return file.size() > 22 && file[0] == 0 && file[1] == 0 && file[2] == 1 && file[3] == 0;
}

// The Open or Save dialog's answer: the names as the dialog writes them, zero-separated.
std::function<BOOL(LPOPENFILENAMEW)> Answer(const std::vector<std::wstring>& names)
{
    return [names](LPOPENFILENAMEW ofn) {
        std::wstring buffer;
        for (const std::wstring& n : names) buffer += n + L'\0';
        buffer += L'\0';
        if (buffer.size() > ofn->nMaxFile) return FALSE;
        std::memcpy(ofn->lpstrFile, buffer.data(), buffer.size() * sizeof(wchar_t));
        return TRUE;
    };
}

class FileNames : public MainDialog {
protected:
    void SetUp() override
    {
        MainDialog::SetUp();
        files = MakeNamedFiles(temp);
    }
    TempFiles temp;
    NAMEDFILES files;
};

TEST_F(FileNames, TheTestNamesAreWhatTheySeem)
{
    char ansi[16] = "";
    ASSERT_EQ(WideCharToMultiByte(936, 0, L"真誠", -1, ansi, sizeof ansi, nullptr, nullptr), 5);
    EXPECT_EQ(ansi[3], '\\');
    EXPECT_EQ(std::wcslen(L"🎨"), 2u);
    EXPECT_EQ(std::wcslen(L"e\u0301cole"), 6u);
}

TEST_F(FileNames, EachArrivesByADropAndTheListShowsItsExactName)
{
    Drop(files.paths);
    EXPECT_TRUE(messageBoxCalls.empty()) << (messageBoxCalls.empty() ? "" : Utf8(messageBoxCalls[0].text));
    EXPECT_EQ(ListEntries(dialog), files.names);
    ASSERT_EQ(Document().items.size(), files.names.size());
    for (size_t i = 0; i < Document().items.size(); ++i) {
        EXPECT_EQ(Document().items[i].title, files.names[i]);
        EXPECT_EQ(BitmapInfo(Document().items[i].image).bmWidth, 16);
        // A PNG item keeps the bytes of its file, read again by its name.
        EXPECT_EQ((Document().items[i].flags & ITEM_HAS_PNG_DATA) != 0, i >= std::size(kStems)) << i;
    }
}

TEST_F(FileNames, SeveralAreChosenAtOnceInTheOpenDialog)
{
    std::vector<std::wstring> answer = {files.folder};
    answer.insert(answer.end(), files.names.begin(), files.names.end());
    answerOpenDialog = Answer(answer);
    Command(IDC_ADD);
    EXPECT_TRUE(messageBoxCalls.empty()) << (messageBoxCalls.empty() ? "" : Utf8(messageBoxCalls[0].text));
    EXPECT_EQ(ListEntries(dialog), files.names);
    EXPECT_EQ(Selection(), static_cast<int>(files.names.size()) - 1);

    // And one alone, as the dialog gives a single file: its whole path.
    Command(IDC_CLEAR);
    answerOpenDialog = Answer({files.paths[3]});
    Command(IDC_ADD);
    EXPECT_EQ(ListEntries(dialog), std::vector<std::wstring>{files.names[3]});
}

TEST_F(FileNames, EachServesAsTheAlphaMask)
{
    Drop({files.paths[0]});
    Click(IDC_MODE_ALPHAMASK);
    for (size_t i = 0; i < std::size(kStems); ++i) {
        SCOPED_TRACE(Utf8(files.names[i]));
        messageBoxCalls.clear();
        answerOpenDialog = Answer({files.paths[i]});
        Command(IDC_MASKBROWSE);
        EXPECT_TRUE(messageBoxCalls.empty());
        EXPECT_NE(Document().items[0].mask, nullptr);
        EXPECT_EQ(Document().items[0].maskTitle, files.names[i]);
        EXPECT_EQ(ControlText(dialog, IDC_MASKNAME), files.names[i]);
    }
}

TEST_F(FileNames, EachIsTheSaveTarget)
{
    Drop({files.paths[0], files.paths[std::size(kStems)]});
    for (const wchar_t* stem : kStems) {
        const std::wstring target = temp.Later(files.folder + L"\\" + stem + L".ico");
        SCOPED_TRACE(Utf8(target));
        answerSaveDialog = Answer({target});
        Command(IDC_CREATE);
        EXPECT_TRUE(messageBoxCalls.empty()) << (messageBoxCalls.empty() ? "" : Utf8(messageBoxCalls[0].text));
        EXPECT_TRUE(IsIconFile(ReadWholeFile(target)));
    }
    EXPECT_TRUE(ListFiles(files.folder, L"~pictavor-*").empty());
    EXPECT_EQ(ListFiles(files.folder, L"*.ico").size(), std::size(kStems));
}

// Paths of more than 300 characters, through folders with Chinese and emoji names.
class LongPaths : public MainDialog {
protected:
    TempFiles temp;
};

TEST_F(LongPaths, AreAddedUsedAsMaskAndWrittenTo)
{
    const std::wstring folder = LongFolder(temp);
    const std::wstring image = temp.Write(folder + L"\\图像 🎨.bmp", RampBmp(16, 16, 24));
    const std::wstring png = temp.Write(folder + L"\\图像 🎨.png", RampPng(16, 16, 32));
    ASSERT_GT(image.size(), 300u);
    Drop({image, png});
    EXPECT_EQ(ListEntries(dialog), (std::vector<std::wstring>{L"图像 🎨.bmp", L"图像 🎨.png"}));
    EXPECT_NE(Document().items[1].flags & ITEM_HAS_PNG_DATA, 0u);

    Select(0);
    Click(IDC_MODE_ALPHAMASK);
    answerOpenDialog = Answer({image});
    Command(IDC_MASKBROWSE);
    EXPECT_NE(Document().items[0].mask, nullptr);
    EXPECT_EQ(ControlText(dialog, IDC_MASKNAME), L"图像 🎨.bmp");

    // Written new, then replaced: the temporary file beside it is as long.
    const std::wstring target = temp.Later(folder + L"\\图标 🎨.ico");
    answerSaveDialog = Answer({target});
    for (int i = 0; i < 2; ++i) {
        Command(IDC_CREATE);
        EXPECT_TRUE(messageBoxCalls.empty()) << (messageBoxCalls.empty() ? "" : Utf8(messageBoxCalls[0].text));
        EXPECT_TRUE(IsIconFile(ReadWholeFile(target))) << i;
    }
    EXPECT_TRUE(ListFiles(folder, L"~pictavor-*").empty());
}

TEST(ProgramFileNames, TakesEveryNameFromItsCommandLine)
{
    TempFiles temp;
    const NAMEDFILES files = MakeNamedFiles(temp);
    const std::wstring longFile = temp.Copy(files.paths[0], LongFolder(temp) + L"\\" + files.names[0]);
    std::wstring line = L"\"" + BinaryPath(L"Pictavor.exe") + L"\"";
    for (const std::wstring& path : files.paths) line += L" \"" + path + L"\"";
    line += L" \"" + longFile + L"\"";
    RUNNING running;
    ASSERT_TRUE(Start(line, running));
    std::vector<std::wstring> expected = files.names;
    expected.push_back(files.names[0]);
    EXPECT_EQ(ListEntries(running.window), expected);
    // Images were added: the close box asks first.
    PostMessageW(running.window, WM_SYSCOMMAND, SC_CLOSE, 0);
    HWND question = WaitForWindow(running, running.window);
    ASSERT_NE(question, nullptr);
    PostMessageW(question, WM_COMMAND, IDYES, 0);
    EXPECT_EQ(WaitForExit(running), 0u);
}

}  // namespace
