// tests/sizes_of_master.cpp - the sizes command's images of one master, for
// the picture docs/sizes-from-master.png (tests/make_sizes_picture.py): the
// master read as the program reads a PNG file, made into sizes by the same
// call the command makes, each written as a PNG file.
//
//   sizes_of_master.exe MASTER.png OUT-PREFIX SIDE...   writes OUT-PREFIX-SIDE.png
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "icon/sized_images.h"

#include "document/icon_document.h"
#include "imaging/png_reader.h"
#include "imaging/png_writer.h"
#include "support/test_support.h"

// No item here is on the "Custom..." colour row.
constexpr COLORREF kCustom = RGB(0, 0, 0);

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::printf("usage: sizes_of_master.exe MASTER.png OUT-PREFIX SIDE...\n");
        return 2;
    }
    ICONITEM item;
    item.image = LoadPngFile(FromUtf8(argv[1]).c_str());
    if (!item.image) {
        std::printf("can't read %s\n", argv[1]);
        return 1;
    }
    BITMAP info = {};
    GetObjectW(item.image, sizeof info, &info);
    ApplyAddRules(item, info, SOURCE_PNG);  // as the program adds a PNG file

    std::vector<int> sides;
    for (int i = 3; i < argc; ++i) sides.push_back(std::atoi(argv[i]));
    std::vector<SIZEDIMAGE> images(sides.size());
    bool ok = MakeSizedImages(item, kCustom, sides.data(), sides.size(), images.data()) != FALSE;
    for (size_t i = 0; ok && i < sides.size(); ++i) {
        DataStream png;
        const std::string path = std::string(argv[2]) + "-" + std::to_string(sides[i]) + ".png";
        ok = EncodePng(png, images[i].image) && WriteWholeFile(FromUtf8(path), png.data, png.size);
        std::printf("%s %s\n", ok ? "wrote" : "could not write", path.c_str());
    }
    for (SIZEDIMAGE& image : images)
        if (image.image) DeleteObject(image.image);
    DeleteObject(item.image);
    return ok ? 0 : 1;
}
