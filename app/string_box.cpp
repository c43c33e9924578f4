// app/string_box.cpp
#include "app/string_box.h"

#include "app/app_state.h"
#include "app/modal_services.h"

std::wstring LoadResourceText(UINT id)
{
    // With a length of zero LoadStringW gives the text where it lies in the
    // resource, which is not terminated, and its length.
    LPCWSTR text = nullptr;
    const int length = LoadStringW(appInstance, id, reinterpret_cast<LPWSTR>(&text), 0);
    return length > 0 && text ? std::wstring(text, static_cast<size_t>(length)) : std::wstring();
}

void ShowStringBox(HWND owner, UINT id)
{
    const std::wstring text = LoadResourceText(id);
    ShowMessageBox(owner, text.c_str(), nullptr, MB_ICONERROR | MB_OK);
}
