// app/show_last_error.cpp
#include "app/show_last_error.h"

#include <cstdio>

#include "app/app_state.h"
#include "app/modal_services.h"

void ShowLastError(HWND owner)
{
    const DWORD error = GetLastError();
    if (error == 0) return;

    char text[256] = "";
    // No insert arguments exist: a system text with %1 in it must come back as
    // it stands instead of reading arguments that are not there.
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                  error, 0, text, sizeof text, nullptr);
    if (length == 0) {
        // String ids are 16 bits: a larger negated value would alias an unrelated string.
        const DWORD id = 0u - error;
        if (id >= 1 && id <= 0xFFFF) length = LoadStringA(appInstance, id, text, sizeof text);
    }
    if (length == 0) {
        // "错误代码 %ld (0x%08lX)" in code page 936.
        std::snprintf(text, sizeof text, "\xB4\xED\xCE\xF3\xB4\xFA\xC2\xEB %ld (0x%08lX)",
                      static_cast<long>(error), static_cast<unsigned long>(error));
    }
    ShowMessageBox(owner, text, nullptr, MB_ICONERROR);
}
