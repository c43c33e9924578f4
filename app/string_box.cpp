// app/string_box.cpp
#include "app/string_box.h"

#include "app/app_state.h"
#include "app/modal_services.h"

std::string LoadResourceText(UINT id)
{
    // With a zero length LoadStringA points at the resource itself, which is
    // UTF-16 and not terminated; the ANSI text is loaded into a buffer instead.
    char text[1024] = "";
    const int length = LoadStringA(appInstance, id, text, sizeof text);
    return std::string(text, length > 0 ? static_cast<size_t>(length) : 0);
}

void ShowStringBox(HWND owner, UINT id)
{
    const std::string text = LoadResourceText(id);
    ShowMessageBox(owner, text.c_str(), nullptr, MB_ICONERROR | MB_OK);
}
