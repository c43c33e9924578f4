// tests/add_files_tests.cpp - images entering the list: the add rules on real
// files, the Open dialog, drops, the command line of the real program, and the
// GDI objects they use.
#include <gtest/gtest.h>

#include <windows.h>
#include <cderr.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstring>

#include "app/add_files.h"
#include "app/list_commands.h"
#include "app/resources/resource.h"
#include "imaging/png_writer.h"
#include "support/bitmaps.h"
#include "support/dialog_fixture.h"
#include "support/test_support.h"

namespace {

const std::string badImage = Ansi("图像文件无效。");

std::string Corpus(const char* relative) { return TestDataPath(relative); }

std::string FileName(const std::string& path) { return path.substr(path.find_last_of("\\/") + 1); }

// A BMP of the given depth whose pixels are a ramp (palettes are grey ramps).
std::vector<unsigned char> RampBmp(int width, int height, int bits)
{
    std::vector<uint32_t> table;
    if (bits <= 8)
        for (int i = 0; i < (1 << bits); ++i) table.push_back(static_cast<uint32_t>(i * 0x010101 * (255 / ((1 << bits) - 1))));
    const size_t stride = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
    std::vector<unsigned char> pixels(stride * height);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>(i * 7 + i / stride);
    return MakeBmp(width, height, bits, BI_RGB, table, pixels);
}

// A PNG file written by the program's own encoder from a ramp bitmap.
std::vector<unsigned char> RampPng(int width, int height, int bits)
{
    HBITMAP bitmap = MakeSection(width, height, bits);
    unsigned char* p = SectionBits(bitmap);
    const size_t bytes = static_cast<size_t>(SectionStride(bitmap)) * height;
    for (size_t i = 0; i < bytes; ++i) p[i] = static_cast<unsigned char>(i * 13 + 40);
    GdiFlush();
    DataStream stream;
    EXPECT_TRUE(EncodePng(stream, bitmap));
    DeleteObject(bitmap);
    return std::vector<unsigned char>(stream.data, stream.data + stream.size);
}

// Files the tests make, removed again at the end of the test.
struct TempFiles {
    std::vector<std::string> files, folders;
    ~TempFiles()
    {
        for (const std::string& f : files) DeleteFileA(f.c_str());
        for (auto f = folders.rbegin(); f != folders.rend(); ++f) RemoveDirectoryA(f->c_str());
    }
    std::string Folder(const std::string& path)
    {
        CreateDirectoryA(path.c_str(), nullptr);
        folders.push_back(path);
        return path;
    }
    std::string Write(const std::string& path, const std::vector<unsigned char>& bytes)
    {
        EXPECT_TRUE(WriteWholeFile(path, bytes.data(), bytes.size())) << path;
        files.push_back(path);
        return path;
    }
    std::string Copy(const std::string& from, const std::string& to) { return Write(to, ReadWholeFile(from)); }
};

// A folder whose path is more than MAX_PATH bytes in code page 936 but fewer
// than MAX_PATH characters, as the system allows.
std::string LongFolder(TempFiles& temp)
{
    std::string name;
    for (int i = 0; i < 40; ++i) name += Ansi("图");
    std::string folder = temp.Folder(TempFilePath("long"));
    for (int i = 0; i < 3; ++i) folder = temp.Folder(folder + "\\" + name);
    EXPECT_GT(folder.size(), static_cast<size_t>(MAX_PATH));
    return folder;
}

HDROP MakeDrop(const std::vector<std::string>& files)
{
    size_t bytes = sizeof(DROPFILES) + 1;
    for (const std::string& f : files) bytes += f.size() + 1;
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = FALSE;
    char* name = reinterpret_cast<char*>(drop + 1);
    for (const std::string& f : files) {
        std::memcpy(name, f.c_str(), f.size());
        name += f.size() + 1;
    }
    GlobalUnlock(memory);
    return static_cast<HDROP>(memory);
}

// The Open dialog's answer: the names as the dialog writes them, zero-separated.
std::function<BOOL(LPOPENFILENAMEA)> Choose(const std::vector<std::string>& names)
{
    return [names](LPOPENFILENAMEA ofn) {
        std::string buffer;
        for (const std::string& n : names) buffer += n + '\0';
        buffer += '\0';
        if (buffer.size() > ofn->nMaxFile) return FALSE;
        std::memcpy(ofn->lpstrFile, buffer.data(), buffer.size());
        return TRUE;
    };
}

class AddFiles : public MainDialog {
protected:
    LISTITEM& Only()
    {
        EXPECT_EQ(imageList.size(), 1u);
        return imageList.front();
    }
    TempFiles temp;
};

TEST_F(AddFiles, NewItemsTakeTheirFirstSettingsFromTheFile)
{
    const std::string png256 = temp.Write(TempFilePath("rgba256.png"), RampPng(256, 256, 32));
    struct Case {
        std::string path;
        int bits, mode;
        uint32_t flags;
    };
    const Case cases[] = {
        {Corpus("bmpsuite/g/rgb24.bmp"), 24, MODE_EDGE, 0},
        {temp.Write(TempFilePath("pal8.bmp"), RampBmp(256, 256, 8)), 8, MODE_EDGE, 0},
        {temp.Write(TempFilePath("rgba256.bmp"), RampBmp(256, 256, 32)), 32, MODE_ALPHA, ITEM_EMBED_PNG},
        {temp.Write(TempFilePath("rgba48.bmp"), RampBmp(48, 48, 32)), 32, MODE_ALPHA, 0},
        {temp.Write(TempFilePath("rgba256x128.bmp"), RampBmp(256, 128, 32)), 32, MODE_ALPHA, 0},
        {png256, 32, MODE_ALPHA, ITEM_EMBED_PNG | ITEM_HAS_PNG_DATA},
        {Corpus("pngsuite/png/basn2c08.png"), 24, MODE_OPAQUE, ITEM_HAS_PNG_DATA},
        {temp.Write(TempFilePath("rgb256.png"), RampPng(256, 256, 24)), 24, MODE_OPAQUE,
         ITEM_EMBED_PNG | ITEM_HAS_PNG_DATA},
        // The content decides, never the name.
        {temp.Copy(Corpus("pngsuite/png/basn6a08.png"), TempFilePath("png-inside.bmp")), 32, MODE_ALPHA,
         ITEM_HAS_PNG_DATA},
        {temp.Copy(Corpus("bmpsuite/g/rgb24.bmp"), TempFilePath("bmp-inside.png")), 24, MODE_EDGE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Command(IDC_CLEAR);
        AddImageFile(dialog, c.path.c_str());
        EXPECT_TRUE(messageBoxCalls.empty());
        LISTITEM& item = Only();
        EXPECT_EQ(BitmapInfo(item.image).bmBitsPixel, c.bits);
        EXPECT_EQ(item.mode, c.mode);
        EXPECT_EQ(item.flags, c.flags);
        EXPECT_EQ(item.corner, 0);
        EXPECT_EQ(item.colorIndex, 0);
        EXPECT_EQ(item.mask, nullptr);
        EXPECT_EQ(BitmapInfo(item.preview).bmWidth, 90);
        EXPECT_EQ(item.title.find(FileName(c.path).substr(0, FileName(c.path).find('.'))), 0u) << item.title;
        EXPECT_EQ(ListEntries(dialog), std::vector<std::string>{item.title});
        EXPECT_EQ(Selection(), 0);
        EXPECT_TRUE(Checked(c.mode));
        EXPECT_EQ(Checked(IDC_EMBEDPNG), (c.flags & ITEM_EMBED_PNG) != 0);
        const std::vector<unsigned char> file = ReadWholeFile(c.path);
        if (c.flags & ITEM_HAS_PNG_DATA)
            EXPECT_EQ(std::vector<unsigned char>(item.pngData.data, item.pngData.data + item.pngData.size), file);
        else
            EXPECT_EQ(item.pngData.size, 0u);
    }
}

TEST_F(AddFiles, PngBytesAreKeptOnlyWhenTheyAreTheFileThatWasDecoded)
{
    const std::string png = Corpus("pngsuite/png/basn6a08.png");  // 32 x 32
    struct Case {
        std::string path;
        bool kept;
    };
    const Case cases[] = {
        {png, true},
        {TempFilePath("gone.png"), false},                                              // can't be opened again
        {temp.Copy(Corpus("pngsuite/png/s01n3p01.png"), TempFilePath("other.png")), false},  // replaced: 1 x 1
        {temp.Copy(Corpus("bmpsuite/g/rgb24.bmp"), TempFilePath("nopng.png")), false},
        {temp.Write(TempFilePath("cut.png"), std::vector<unsigned char>(20, 0x89)), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Command(IDC_CLEAR);
        AddPngItem(dialog, c.path.c_str(), MakeSection(32, 32, 32));
        EXPECT_TRUE(messageBoxCalls.empty());
        LISTITEM& item = Only();
        EXPECT_EQ(item.flags & ITEM_HAS_PNG_DATA, c.kept ? ITEM_HAS_PNG_DATA : 0u);
        EXPECT_EQ(item.pngData.size, c.kept ? ReadWholeFile(png).size() : 0u);
        ASSERT_NE(item.pngData.data, nullptr);
        EXPECT_EQ(item.pngData.data[item.pngData.size], 0);
    }
}

TEST_F(AddFiles, UnreadableFilesShowOneErrorBoxEach)
{
    const std::string text = temp.Write(TempFilePath("notes.txt"), {'h', 'e', 'l', 'l', 'o'});
    const std::string folder = temp.Folder(TempFilePath("folder"));
    const std::vector<std::string> files = {Corpus("bmpsuite/g/pal8.bmp"), text, Corpus("pngsuite/png/basn0g08.png")};
    SendMessageA(dialog, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(files)), 0);
    ASSERT_EQ(imageList.size(), 2u);
    EXPECT_EQ(ListEntries(dialog), (std::vector<std::string>{imageList[0].title, imageList[1].title}));
    EXPECT_EQ(Selection(), 1);  // the last readable file
    ASSERT_EQ(messageBoxCalls.size(), 1u);
    EXPECT_EQ(messageBoxCalls[0].text, badImage);
    EXPECT_EQ(messageBoxCalls[0].itemCount, 1u);  // shown between the first and the third
    EXPECT_EQ(messageBoxCalls[0].owner, dialog);
    EXPECT_FALSE(messageBoxCalls[0].hasCaption);

    for (const std::string& bad : {folder, Corpus("bmpsuite/b/shortfile.bmp"), TempFilePath("missing.bmp")}) {
        SCOPED_TRACE(bad);
        messageBoxCalls.clear();
        SendMessageA(dialog, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({bad})), 0);
        EXPECT_EQ(imageList.size(), 2u);
        ASSERT_EQ(messageBoxCalls.size(), 1u);
        EXPECT_EQ(messageBoxCalls[0].text, badImage);
    }
}

// Sound files of images past what the program holds (made by make_large_images.py
// before the tests run): 16384 and 30000 pixels square PNGs, and a BMP header
// of 60000 x 60000 pixels.
TEST_F(AddFiles, ImagesTooLargeToHoldAreToldAsSuchAndChangeNothing)
{
    const std::string tooLarge = Ansi("图像太大，无法打开。");
    AddImageFile(dialog, Corpus("bmpsuite/g/rgb24.bmp").c_str());
    const size_t before = GdiCapacity();
    for (const char* name : {"large-16384.png", "large-30000.png", "large-60000.bmp"}) {
        SCOPED_TRACE(name);
        messageBoxCalls.clear();
        AddImageFile(dialog, BinaryPath(std::string("large-images/") + name).c_str());
        ASSERT_EQ(messageBoxCalls.size(), 1u);
        EXPECT_EQ(messageBoxCalls[0].text, tooLarge);
        EXPECT_EQ(ListEntries(dialog), std::vector<std::string>{"rgb24.bmp"});
        EXPECT_EQ(Selection(), 0);
    }
    EXPECT_EQ(GdiCapacity(), before);
}

TEST_F(AddFiles, OpenDialogIsAskedAsTheProgramNeedsIt)
{
    OPENFILENAMEA seen = {};
    std::string filter, firstBytes, title;
    answerOpenDialog = [&](LPOPENFILENAMEA ofn) {
        seen = *ofn;
        title = ofn->lpstrTitle;
        for (const char* p = ofn->lpstrFilter; *p; p += std::strlen(p) + 1) filter += std::string(p) + "|";
        firstBytes.assign(ofn->lpstrFile, ofn->nMaxFile);
        return FALSE;
    };
    Command(IDC_ADD);
    EXPECT_EQ(seen.lStructSize, sizeof(OPENFILENAMEA));
    EXPECT_EQ(seen.hwndOwner, dialog);
    EXPECT_EQ(seen.nMaxFile, 10000u);
    EXPECT_EQ(firstBytes, std::string(10000, '\0'));
    EXPECT_EQ(seen.nFilterIndex, 0u);
    EXPECT_EQ(seen.Flags, static_cast<DWORD>(OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST |
                                             OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY));
    EXPECT_STREQ(seen.lpstrDefExt, "bmp");
    EXPECT_EQ(title, Ansi("打开要添加的位图图像"));
    EXPECT_EQ(filter, Ansi("位图和 PNG 图像 (*.bmp;*.png)|*.bmp;*.png|所有文件 (*.*)|*.*|"));
    EXPECT_TRUE(messageBoxCalls.empty());  // a cancel says nothing
    EXPECT_TRUE(imageList.empty());
}

TEST_F(AddFiles, OpenDialogFailuresShowTheSystemsText)
{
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
        const std::string text = SystemText(c.lastError);
        ASSERT_EQ(messageBoxCalls.size(), 1u);
        EXPECT_EQ(messageBoxCalls[0].text, text);
        EXPECT_EQ(messageBoxCalls[0].type, static_cast<UINT>(MB_ICONERROR));
    }
}

TEST_F(AddFiles, ChosenFilesFormTheirPathsFromTheFolder)
{
    const std::string bmp = Corpus("bmpsuite/g/pal4.bmp"), png = Corpus("pngsuite/png/basn2c08.png");

    // A folder whose last character is double-byte with 0x5C as its second byte.
    std::string trail;
    for (int lead = 0x81; lead <= 0xFE && trail.empty(); ++lead) {
        const char c[2] = {static_cast<char>(lead), '\\'};
        wchar_t wide[2];
        if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, c, 2, wide, 2) == 1) trail.assign(c, 2);
    }
    ASSERT_FALSE(trail.empty());
    const std::string dbcsFolder = temp.Folder(TempFilePath("dbcs") + trail);
    temp.Copy(bmp, dbcsFolder + "\\a.bmp");
    temp.Copy(png, dbcsFolder + "\\b.png");

    // The root folder of a drive already ends in a backslash.
    const std::string root = "C:\\";
    const std::string rootName = "pictavor-" + std::to_string(GetCurrentProcessId()) + ".bmp";
    temp.Copy(bmp, root + rootName);

    const std::string longFolder = LongFolder(temp);
    const std::string longFile = temp.Copy(png, longFolder + "\\" + Ansi("长路径.png"));

    const struct {
        std::vector<std::string> names;
        size_t items;
    } cases[] = {
        {{dbcsFolder, "a.bmp", "b.png"}, 2},
        {{root, rootName, rootName}, 2},
        {{longFile}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.names[0]);
        Command(IDC_CLEAR);
        answerOpenDialog = Choose(c.names);
        Command(IDC_ADD);
        EXPECT_TRUE(messageBoxCalls.empty()) << (messageBoxCalls.empty() ? "" : messageBoxCalls[0].text);
        EXPECT_EQ(imageList.size(), c.items);
        EXPECT_EQ(Selection(), static_cast<int>(c.items) - 1);
    }
    EXPECT_EQ(imageList[0].title.find(Ansi("长路径")), 0u);

    // A single path whose attributes can't be read is one file, not a folder.
    Command(IDC_CLEAR);
    answerOpenDialog = Choose({TempFilePath("no-such-folder\\x.bmp"), "y.bmp"});
    Command(IDC_ADD);
    EXPECT_TRUE(imageList.empty());
    ASSERT_EQ(messageBoxCalls.size(), 1u);
    EXPECT_EQ(messageBoxCalls[0].text, badImage);
}

TEST_F(AddFiles, DroppedPathsLongerThanMaxPathArriveWhole)
{
    const std::string file = temp.Copy(Corpus("bmpsuite/g/rgb24.bmp"), LongFolder(temp) + "\\" + Ansi("拖放.bmp"));
    ASSERT_GT(file.size(), 260u);
    SendMessageA(dialog, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({file})), 0);
    EXPECT_TRUE(messageBoxCalls.empty());
    ASSERT_EQ(imageList.size(), 1u);
    EXPECT_EQ(imageList[0].title.find(Ansi("拖放")), 0u);
}

TEST_F(AddFiles, TenThousandListOperationsLoseNoGdiObject)
{
    const std::string bmp = temp.Write(TempFilePath("leak.bmp"), RampBmp(16, 16, 32));
    const std::string png = temp.Write(TempFilePath("leak.png"), RampPng(16, 16, 24));
    const std::string bad = temp.Write(TempFilePath("leak.txt"), {'B', 'M', 0, 0});
    const std::string cut = Corpus("bmpsuite/b/shortfile.bmp");
    AddImageFile(dialog, bmp.c_str());  // the first add sets up what stays for the process
    Command(IDC_CLEAR);
    PumpMessages();

    const size_t before = GdiCapacity();
    int operations = 0;
    while (operations < 10000) {
        for (const std::string* f : {&bmp, &png, &bad, &cut, &png}) AddImageFile(dialog, f->c_str());
        Command(IDC_UP);
        Command(IDC_DOWN);
        Command(IDC_DELETE);
        Command(IDC_CLEAR);
        operations += 9;
    }
    PumpMessages();
    EXPECT_EQ(messageBoxCalls.size(), 2u * (operations / 9));
    EXPECT_EQ(GdiCapacity(), before);
}

TEST(Program, AddsItsCommandLineFilesBeforeTheWindowShows)
{
    TempFiles temp;
    const std::string longPng =
        temp.Copy(TestDataPath("pngsuite/png/basn6a08.png"), LongFolder(temp) + "\\" + Ansi("命令行.png"));
    const std::string line = "\"" + BinaryPath("Pictavor.exe") + "\" \"" + TestDataPath("bmpsuite/g/rgb24.bmp") +
                             "\" \"" + TempFilePath("missing.bmp") + "\" \"" + longPng + "\"";
    RUNNING running;
    ASSERT_TRUE(Start(line, running));

    // The error box comes first, while the main window is still hidden.
    HWND box = running.window;
    char text[256] = "";
    GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
    EXPECT_EQ(std::string(text), badImage);
    HWND main = FindWindowA(nullptr, "Pictavor ver. 2.7");
    ASSERT_NE(main, nullptr);
    EXPECT_NE(main, box);
    EXPECT_FALSE(IsWindowVisible(main));
    PostMessageA(box, WM_COMMAND, IDOK, 0);

    ASSERT_EQ(WaitForWindow(running, box), main);
    EXPECT_EQ(ListEntries(main), (std::vector<std::string>{"rgb24.bmp", Ansi("命令行.png")}));
    EXPECT_EQ(SendDlgItemMessageA(main, IDC_IMAGELIST, LB_GETCURSEL, 0, 0), 1);
    EXPECT_NE(SendDlgItemMessageA(main, IDC_PREVIEW, STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
    PostMessageA(main, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(WaitForExit(running), 0u);
}

}  // namespace

namespace {

TEST_F(AddFiles, OutOfMemoryInACommandIsReportedNotThrownIntoTheSystem)
{
    answerOpenDialog = [](LPOPENFILENAMEA) -> BOOL { throw std::bad_alloc(); };
    Command(IDC_ADD);
    const std::string text = SystemText(ERROR_NOT_ENOUGH_MEMORY);
    ASSERT_EQ(messageBoxCalls.size(), 1u);
    EXPECT_EQ(messageBoxCalls[0].text, text);
    EXPECT_TRUE(imageList.empty());
}

}  // namespace
