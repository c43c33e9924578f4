// tests/add_files_tests.cpp - images entering the list: the add rules on real
// files, the Open dialog, drops, the command line of the real program, and the
// GDI objects they use.
#include <gtest/gtest.h>

#include <windows.h>
#include <cderr.h>

#include <cstring>

#include "document/add_file.h"

#include "document/added_items.h"
#include "resources/resource.h"
#include "support/bitmaps.h"
#include "support/dialog_fixture.h"
#include "support/test_support.h"
#include "window/add_files.h"
#include "window/list_commands.h"

namespace {

// Puts image files into the main dialog's list by every route (drop, Open dialog, direct call,
// command line) and compares the items, selection, message boxes and GDI capacity with what is
// expected. Most tests run in this process on the AddFiles fixture, whose answerOpenDialog and
// commonDialogError stand for the system's dialog and whose messageBoxCalls records each box. That
// record grows until a test clears it, so a test that counts boxes clears it after any setup that
// shows one. The Program test instead starts the real executable and steers it by window messages.
std::wstring Corpus(const wchar_t* relative) { return TestDataPath(relative); }

// For a path without a separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole
// string comes back; "C:\a\b.bmp" gives "b.bmp".
std::wstring FileName(const std::wstring& path) { return path.substr(path.find_last_of(L"\\/") + 1); }

// The Open dialog's answer: the names as the dialog writes them, zero-separated.
std::function<BOOL(LPOPENFILENAMEW)> Choose(const std::vector<std::wstring>& names)
{
    // The names are captured by value, since the answer runs later, when the caller's temporary
    // vector is gone. A list that doesn't fit is answered with FALSE, as a cancel would be, so the
    // test then fails on its missing items.
    return [names](LPOPENFILENAMEW ofn) {
        std::wstring buffer;
        for (const std::wstring& n : names) buffer += n + L'\0';
        // A second zero ends the list: {folder, "a.bmp"} becomes folder, 0, "a.bmp", 0, 0, and a
        // single path becomes path, 0, 0.
        buffer += L'\0';
        if (buffer.size() > ofn->nMaxFile) return FALSE;
        // A string copy would stop at the first zero inside the buffer, so the whole length is
        // copied as bytes.
        std::memcpy(ofn->lpstrFile, buffer.data(), buffer.size() * sizeof(wchar_t));
        return TRUE;
    };
}

class AddFiles : public MainDialog {
protected:
    ICONITEM& Only()
    {
        // An EXPECT, because gtest's ASSERT macros need a function that returns void. A wrong
        // count is recorded and the caller goes on, so the list must hold at least one item for
        // front().
        EXPECT_EQ(Document().items.size(), 1u);
        return Document().items.front();
    }
    TempFiles temp;
};

TEST_F(AddFiles, NewItemsTakeTheirFirstSettingsFromTheFile)
{
    const std::wstring png256 = temp.Write(TempFilePath(L"rgba256.png"), RampPng(256, 256, 32));
    struct Case {
        std::wstring path;
        int bits, mode;
        uint32_t flags;
    };
    // The rows pair up to show what decides each setting. 32 bits start in MODE_ALPHA; with fewer,
    // a bitmap starts in MODE_EDGE and a PNG in MODE_OPAQUE. ITEM_EMBED_PNG needs 256 × 256: the
    // 48 × 48 and 256 × 128 bitmaps go without it. An 8-bit bitmap of 256 × 256 goes without it
    // too, while a 24-bit PNG of that size has it.
    const Case cases[] = {
        {Corpus(L"bmpsuite/g/rgb24.bmp"), 24, MODE_EDGE, 0},
        {temp.Write(TempFilePath(L"pal8.bmp"), RampBmp(256, 256, 8)), 8, MODE_EDGE, 0},
        {temp.Write(TempFilePath(L"rgba256.bmp"), RampBmp(256, 256, 32)), 32, MODE_ALPHA, ITEM_EMBED_PNG},
        {temp.Write(TempFilePath(L"rgba48.bmp"), RampBmp(48, 48, 32)), 32, MODE_ALPHA, 0},
        {temp.Write(TempFilePath(L"rgba256x128.bmp"), RampBmp(256, 128, 32)), 32, MODE_ALPHA, 0},
        {png256, 32, MODE_ALPHA, ITEM_EMBED_PNG | ITEM_HAS_PNG_DATA},
        {Corpus(L"pngsuite/png/basn2c08.png"), 24, MODE_OPAQUE, ITEM_HAS_PNG_DATA},
        {temp.Write(TempFilePath(L"rgb256.png"), RampPng(256, 256, 24)), 24, MODE_OPAQUE,
         ITEM_EMBED_PNG | ITEM_HAS_PNG_DATA},
        // The content decides, never the name.
        {temp.Copy(Corpus(L"pngsuite/png/basn6a08.png"), TempFilePath(L"png-inside.bmp")), 32, MODE_ALPHA,
         ITEM_HAS_PNG_DATA},
        {temp.Copy(Corpus(L"bmpsuite/g/rgb24.bmp"), TempFilePath(L"bmp-inside.png")), 24, MODE_EDGE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.path));
        // Empties the list so that the new item is again the only one, at index 0; Only() and the
        // selection check rely on that.
        Command(IDC_CLEAR);
        messageBoxCalls.clear();  // the question before the list goes
        Drop({c.path});
        EXPECT_TRUE(messageBoxCalls.empty());
        ICONITEM& item = Only();
        EXPECT_EQ(BitmapInfo(item.image).bmBitsPixel, c.bits);
        EXPECT_EQ(item.mode, c.mode);
        EXPECT_EQ(item.flags, c.flags);
        EXPECT_EQ(item.corner, 0);
        EXPECT_EQ(item.colorIndex, 0);
        EXPECT_EQ(item.mask, nullptr);
        // The preview has the document's side whatever the image's size, so the 48-pixel and the
        // 256-pixel rows expect the same width.
        EXPECT_EQ(BitmapInfo(item.preview).bmWidth, Document().previewSide);
        EXPECT_EQ(item.title, FileName(c.path));
        EXPECT_EQ(ListEntries(dialog), std::vector<std::wstring>{item.title});
        EXPECT_EQ(Selection(), 0);
        EXPECT_TRUE(Checked(c.mode));
        EXPECT_EQ(Checked(IDC_EMBEDPNG), (c.flags & ITEM_EMBED_PNG) != 0);
        const std::vector<unsigned char> file = ReadWholeFile(c.path);
        // Kept PNG bytes must be the file's own, from first to last and not an encoding made anew;
        // a bitmap keeps none.
        if (c.flags & ITEM_HAS_PNG_DATA)
            EXPECT_EQ(std::vector<unsigned char>(item.pngData.data, item.pngData.data + item.pngData.size), file);
        else
            EXPECT_EQ(item.pngData.size, 0u);
    }
}

// The file is read once: the bytes kept are the bytes that were decoded,
// whatever happens to the file afterwards.
TEST_F(AddFiles, PngBytesKeptAreTheBytesThatWereDecoded)
{
    const std::vector<unsigned char> png = ReadWholeFile(Corpus(L"pngsuite/png/basn6a08.png"));
    const std::wstring path = TempFilePath(L"gone.png");  // no such file: nothing is read again
    // The first round hands over the file's bytes, the second a null pointer and size 0. As the
    // path names no file, the second item could get PNG data only by a read that must not happen.
    for (const bool given : {true, false}) {
        ICONITEM item;
        MakeImageItem(path.c_str(), MakeSection(32, 32, 32), SOURCE_PNG, given ? png.data() : nullptr,
                      given ? png.size() : 0, item);
        // The move hands the item's contents to the list; the local item must not be used after
        // it.
        AppendNewItem(Document(), std::move(item));
    }
    EXPECT_TRUE(messageBoxCalls.empty());
    ASSERT_EQ(Document().items.size(), 2u);
    EXPECT_EQ(Document().items[0].flags & ITEM_HAS_PNG_DATA, ITEM_HAS_PNG_DATA);
    const DataStream& kept = Document().items[0].pngData;
    EXPECT_EQ(std::vector<unsigned char>(kept.data, kept.data + kept.size), png);
    // Stops the test before the next line would read through a null pointer.
    ASSERT_NE(Document().items[0].pngData.data, nullptr);
    // One zero byte follows the data and is not counted in size, so reading data[size] is allowed.
    EXPECT_EQ(Document().items[0].pngData.data[Document().items[0].pngData.size], 0);
    EXPECT_EQ(Document().items[1].flags & ITEM_HAS_PNG_DATA, 0u);
    EXPECT_EQ(Document().items[1].pngData.size, 0u);
}

TEST_F(AddFiles, UnreadableFilesShowOneErrorBoxEach)
{
    const std::wstring text = temp.Write(TempFilePath(L"notes.txt"), {'h', 'e', 'l', 'l', 'o'});
    const std::wstring folder = temp.Folder(TempFilePath(L"folder"));
    // The unreadable file stands between two good ones, to show that a failure neither ends the
    // drop nor leaves a gap in the list.
    const std::vector<std::wstring> files = {Corpus(L"bmpsuite/g/pal8.bmp"), text, Corpus(L"pngsuite/png/basn0g08.png")};
    Drop(files);
    ASSERT_EQ(Document().items.size(), 2u);
    EXPECT_EQ(ListEntries(dialog), (std::vector<std::wstring>{Document().items[0].title, Document().items[1].title}));
    EXPECT_EQ(Selection(), 1);  // the last readable file
    ASSERT_EQ(messageBoxCalls.size(), 1u);
    EXPECT_EQ(messageBoxCalls[0].text, L"“" + FileName(text) + L"”不是有效的图像文件。");
    EXPECT_EQ(messageBoxCalls[0].itemCount, 1u);  // shown between the first and the third
    EXPECT_EQ(messageBoxCalls[0].owner, dialog);
    EXPECT_FALSE(messageBoxCalls[0].hasCaption);

    const std::wstring missing = TempFilePath(L"missing.bmp");
    // A folder and a cut-off bitmap get the same text as a file that is no image; only a path that
    // doesn't exist is told as missing.
    const struct {
        std::wstring file, message;
    } cases[] = {
        {folder, L"“" + FileName(folder) + L"”不是有效的图像文件。"},
        {Corpus(L"bmpsuite/b/shortfile.bmp"), L"“shortfile.bmp”不是有效的图像文件。"},
        {missing, L"找不到文件“" + FileName(missing) + L"”。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf8(c.file));
        messageBoxCalls.clear();
        Drop({c.file});
        // Still the two items of the first drop: a failed file leaves the list as it was.
        EXPECT_EQ(Document().items.size(), 2u);
        ASSERT_EQ(messageBoxCalls.size(), 1u);
        EXPECT_EQ(messageBoxCalls[0].text, c.message);
    }
}

// Sound files of images past what the program holds (made by make_large_images.py
// before the tests run): 16384 and 30000 pixels square PNGs, and a BMP header
// of 60000 x 60000 pixels.
TEST_F(AddFiles, ImagesTooLargeToHoldAreToldAsSuchAndChangeNothing)
{

    // Gives the list one item and a selection that the refused images could disturb. It also comes
    // before the count below because the first add creates GDI objects that stay for the process,
    // which would otherwise look like a loss.
    AddImageFile(dialog, Corpus(L"bmpsuite/g/rgb24.bmp").c_str());
    const size_t before = GdiCapacity();
    for (const wchar_t* name : {L"large-16384.png", L"large-30000.png", L"large-60000.bmp"}) {
        SCOPED_TRACE(Utf8(name));
        messageBoxCalls.clear();
        AddImageFile(dialog, BinaryPath(std::wstring(L"large-images/") + name).c_str());
        ASSERT_EQ(messageBoxCalls.size(), 1u);
        EXPECT_EQ(messageBoxCalls[0].text, L"图像“" + std::wstring(name) + L"”太大，无法打开。");
        EXPECT_EQ(ListEntries(dialog), std::vector<std::wstring>{L"rgb24.bmp"});
        EXPECT_EQ(Selection(), 0);
    }
    // An image refused halfway must have given back whatever bitmaps it had made by then.
    EXPECT_EQ(GdiCapacity(), before);
}

TEST_F(AddFiles, OpenDialogIsAskedAsTheProgramNeedsIt)
{
    FILEDIALOGCALL seen = {};
    std::wstring firstChars;
    answerOpenDialog = [&](LPOPENFILENAMEW ofn) {
        seen = RecordFileDialog(ofn);
        // Takes all nMaxFile characters, not just those up to the first zero, and does so while
        // the call still runs. The comparison below can then show that the whole buffer was zero
        // when the dialog was asked.
        firstChars.assign(ofn->lpstrFile, ofn->nMaxFile);
        return FALSE;
    };
    Command(IDC_ADD);
    EXPECT_EQ(seen.ofn.lStructSize, sizeof(OPENFILENAMEW));
    EXPECT_EQ(seen.ofn.hwndOwner, dialog);
    EXPECT_GE(seen.ofn.nMaxFile, 32768u);  // no path the system takes is cut short
    EXPECT_EQ(firstChars, std::wstring(seen.ofn.nMaxFile, L'\0'));
    EXPECT_EQ(seen.ofn.nFilterIndex, 0u);
    EXPECT_EQ(seen.ofn.Flags, static_cast<DWORD>(OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST |
                                                 OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY));
    EXPECT_EQ(std::wstring(seen.ofn.lpstrDefExt), L"bmp");
    EXPECT_EQ(seen.title, L"打开要添加的图像、图标或程序");
    // The record has "|" where the structure has its zero separators: four pairs of a label and
    // its patterns.
    EXPECT_EQ(seen.filter,
              L"图像、图标和程序 (*.bmp;*.png;*.ico;*.cur;*.ani;*.exe;*.dll)|*.bmp;*.png;*.ico;*.cur;*.ani;*.exe;*.dll|"
              L"位图和 PNG 图像 (*.bmp;*.png)|*.bmp;*.png|图标和程序 (*.ico;*.cur;*.ani;*.exe;*.dll)|*.ico;*.cur;*.ani;*.exe;*.dll|"
              L"所有文件 (*.*)|*.*|");
    EXPECT_TRUE(messageBoxCalls.empty());  // a cancel says nothing
    EXPECT_TRUE(Document().items.empty());
}

TEST_F(AddFiles, OpenDialogFailuresShowTheSystemsText)
{
    // Each dialog error is paired with the system error whose text the user should see. Six of
    // them, failed resource loads and subclassing included, are told as lack of memory; the last
    // two as invalid data.
    const struct {
        DWORD dialogError, lastError;
    } cases[] = {
        {CDERR_INITIALIZATION, ERROR_NOT_ENOUGH_MEMORY}, {CDERR_LOADSTRFAILURE, ERROR_NOT_ENOUGH_MEMORY},
        {CDERR_LOADRESFAILURE, ERROR_NOT_ENOUGH_MEMORY}, {CDERR_MEMALLOCFAILURE, ERROR_NOT_ENOUGH_MEMORY},
        {CDERR_MEMLOCKFAILURE, ERROR_NOT_ENOUGH_MEMORY}, {FNERR_SUBCLASSFAILURE, ERROR_NOT_ENOUGH_MEMORY},
        {FNERR_INVALIDFILENAME, ERROR_FILE_NOT_FOUND},   {FNERR_BUFFERTOOSMALL, ERROR_INSUFFICIENT_BUFFER},
        {CDERR_DIALOGFAILURE, ERROR_INVALID_DATA},       {CDERR_STRUCTSIZE, ERROR_INVALID_DATA},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dialogError);
        messageBoxCalls.clear();
        commonDialogError = c.dialogError;
        Command(IDC_ADD);
        const std::wstring text = SystemText(c.lastError);
        ASSERT_EQ(messageBoxCalls.size(), 1u);
        EXPECT_EQ(messageBoxCalls[0].text, text);
        EXPECT_EQ(messageBoxCalls[0].type, static_cast<UINT>(MB_ICONERROR));
    }
}

TEST_F(AddFiles, ChosenFilesFormTheirPathsFromTheFolder)
{
    const std::wstring bmp = Corpus(L"bmpsuite/g/pal4.bmp"), png = Corpus(L"pngsuite/png/basn2c08.png");

    // A folder whose last character is, in code page 936, double-byte with
    // 0x5C (a backslash) as its second byte.
    const std::wstring trail = L"真誠";
    char ansi[8] = "";
    // Two double-byte characters and the closing zero make 5 bytes, so ansi[3] is the second byte
    // of the last character. Both checks make sure that the folder name really has the trap this
    // case is about.
    ASSERT_EQ(WideCharToMultiByte(936, 0, trail.c_str(), -1, ansi, sizeof ansi, nullptr, nullptr), 5);
    ASSERT_EQ(ansi[3], '\\');
    const std::wstring dbcsFolder = temp.Folder(TempFilePath(L"dbcs") + trail);
    temp.Copy(bmp, dbcsFolder + L"\\a.bmp");
    temp.Copy(png, dbcsFolder + L"\\b.png");

    // The root folder of a drive already ends in a backslash.
    const std::wstring root = L"C:\\";
    // The process id keeps the name apart from that of another test run, since this file lies in
    // the drive's root and not in a temporary folder.
    const std::wstring rootName = L"pictavor-" + std::to_wstring(GetCurrentProcessId()) + L".bmp";
    temp.Copy(bmp, root + rootName);

    const std::wstring longFolder = LongFolder(temp);
    const std::wstring longFile = temp.Copy(png, longFolder + L"\\长路径.png");

    // The first name is the folder when others follow it, and the full path when it stands alone.
    // Naming one file twice gives the folder form with a single file on disk, and must add two
    // items.
    const struct {
        std::vector<std::wstring> names;
        std::vector<std::wstring> titles;
    } cases[] = {
        {{dbcsFolder, L"a.bmp", L"b.png"}, {L"a.bmp", L"b.png"}},
        {{root, rootName, rootName}, {rootName, rootName}},
        {{longFile}, {L"长路径.png"}},
        {{longFolder, L"长路径.png", L"长路径.png"}, {L"长路径.png", L"长路径.png"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf8(c.names[0]));
        Command(IDC_CLEAR);
        messageBoxCalls.clear();  // the question before the list goes
        answerOpenDialog = Choose(c.names);
        Command(IDC_ADD);
        EXPECT_TRUE(messageBoxCalls.empty()) << (messageBoxCalls.empty() ? "" : Utf8(messageBoxCalls[0].text));
        EXPECT_EQ(ListEntries(dialog), c.titles);
        // The last file added is selected: two titles give index 1.
        EXPECT_EQ(Selection(), static_cast<int>(c.titles.size()) - 1);
    }

    // A single path whose attributes can't be read is one file, not a folder.
    Command(IDC_CLEAR);
    messageBoxCalls.clear();
    // The first name is taken as the file x.bmp, and y.bmp is not tried: one box, not two.
    answerOpenDialog = Choose({TempFilePath(L"no-such-folder\\x.bmp"), L"y.bmp"});
    Command(IDC_ADD);
    EXPECT_TRUE(Document().items.empty());
    ASSERT_EQ(messageBoxCalls.size(), 1u);
    EXPECT_EQ(messageBoxCalls[0].text, L"找不到文件“x.bmp”。");
}

TEST_F(AddFiles, DroppedPathsLongerThanMaxPathArriveWhole)
{
    const std::wstring file = temp.Copy(Corpus(L"bmpsuite/g/rgb24.bmp"), LongFolder(temp) + L"\\拖放.bmp");
    // Well past MAX_PATH (260), so a buffer of that size anywhere on the way would cut the name.
    ASSERT_GT(file.size(), 300u);
    Drop({file});
    EXPECT_TRUE(messageBoxCalls.empty());
    EXPECT_EQ(ListEntries(dialog), std::vector<std::wstring>{L"拖放.bmp"});
}

TEST_F(AddFiles, ADropInTheAnsiCodePageStillArrives)
{
    // Older programs drop names in the system's code page; the system gives them in UTF-16.
    const std::wstring file = temp.Copy(Corpus(L"bmpsuite/g/rgb24.bmp"), TempFilePath(L"ansi drop.bmp"));
    // SendMessageW returns only when the drop has been handled, so the list can be checked at
    // once.
    SendMessageW(dialog, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({file}, false)), 0);
    EXPECT_TRUE(messageBoxCalls.empty());
    EXPECT_EQ(ListEntries(dialog), std::vector<std::wstring>{FileName(file)});
}

TEST_F(AddFiles, TenThousandListOperationsLoseNoGdiObject)
{
    const std::wstring bmp = temp.Write(TempFilePath(L"leak.bmp"), RampBmp(16, 16, 32));
    const std::wstring png = temp.Write(TempFilePath(L"leak.png"), RampPng(16, 16, 24));
    const std::wstring bad = temp.Write(TempFilePath(L"leak.txt"), {'B', 'M', 0, 0});
    const std::wstring cut = Corpus(L"bmpsuite/b/shortfile.bmp");
    AddImageFile(dialog, bmp.c_str());  // the first add sets up what stays for the process
    Command(IDC_CLEAR);
    PumpMessages();
    messageBoxCalls.clear();

    // Counted after one add, a Clear and the pending messages, so that only what the rounds below
    // lose can change it.
    const size_t before = GdiCapacity();
    int operations = 0;
    // Each round counts nine operations, five adds and four commands, so the loop ends after 1112
    // rounds at 10008.
    while (operations < 10000) {
        // Three of the five files are readable, so after Delete two items are left and Clear has
        // something to ask about.
        for (const std::wstring* f : {&bmp, &png, &bad, &cut, &png}) AddImageFile(dialog, f->c_str());
        Command(IDC_UP);
        Command(IDC_DOWN);
        Command(IDC_DELETE);
        Command(IDC_CLEAR);
        operations += 9;
    }
    PumpMessages();
    // Two unreadable files, and the question before Clear, each round.
    EXPECT_EQ(messageBoxCalls.size(), 3u * (operations / 9));
    // With 1112 rounds, even one object lost per round would show here.
    EXPECT_EQ(GdiCapacity(), before);
}

TEST(Program, AddsItsCommandLineFilesBeforeTheWindowShows)
{
    TempFiles temp;
    const std::wstring longPng =
        temp.Copy(TestDataPath(L"pngsuite/png/basn6a08.png"), LongFolder(temp) + L"\\命令行.png");
    // Each path is quoted, and the missing file stands between two good ones, so the box comes up
    // in the middle of the adding.
    const std::wstring line = L"\"" + BinaryPath(L"Pictavor.exe") + L"\" \"" + TestDataPath(L"bmpsuite/g/rgb24.bmp") +
                              L"\" \"" + TempFilePath(L"missing.bmp") + L"\" \"" + longPng + L"\"";
    RUNNING running;
    ASSERT_TRUE(Start(line, running));

    // The error box comes first, while the main window is still hidden.
    HWND box = running.window;
    // 0xFFFF is the control id of a message box's text.
    EXPECT_EQ(ControlText(box, 0xFFFF), L"找不到文件“" + FileName(TempFilePath(L"missing.bmp")) + L"”。");
    // FindWindowW finds hidden windows too, which lets the test look at the main window before it
    // shows.
    HWND main = FindWindowW(nullptr, L"Pictavor ver. 2.7");
    ASSERT_NE(main, nullptr);
    EXPECT_NE(main, box);
    EXPECT_FALSE(IsWindowVisible(main));
    // Posted, not sent: the box belongs to another process, and the test must not wait inside its
    // handler.
    PostMessageW(box, WM_COMMAND, IDOK, 0);

    // The next window after the box must be the main window found before, now visible.
    ASSERT_EQ(WaitForWindow(running, box), main);
    EXPECT_EQ(ListEntries(main), (std::vector<std::wstring>{L"rgb24.bmp", L"命令行.png"}));
    EXPECT_EQ(SendDlgItemMessageW(main, IDC_IMAGELIST, LB_GETCURSEL, 0, 0), 1);
    EXPECT_NE(SendDlgItemMessageW(main, IDC_PREVIEW, STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
    // Images were added: the close box asks first.
    PostMessageW(main, WM_SYSCOMMAND, SC_CLOSE, 0);
    HWND question = WaitForWindow(running, main);
    ASSERT_NE(question, nullptr);
    PostMessageW(question, WM_COMMAND, IDYES, 0);
    EXPECT_EQ(WaitForExit(running), 0u);
}

}  // namespace

namespace {

// The exception starts inside the dialog call, below the window procedure. It has to be caught
// before it would pass through the system's own frames, and end as one box with the system's text
// for lack of memory and an unchanged list.
TEST_F(AddFiles, OutOfMemoryInACommandIsReportedNotThrownIntoTheSystem)
{
    answerOpenDialog = [](LPOPENFILENAMEW) -> BOOL { throw std::bad_alloc(); };
    Command(IDC_ADD);
    const std::wstring text = SystemText(ERROR_NOT_ENOUGH_MEMORY);
    ASSERT_EQ(messageBoxCalls.size(), 1u);
    EXPECT_EQ(messageBoxCalls[0].text, text);
    EXPECT_TRUE(Document().items.empty());
}

}  // namespace
