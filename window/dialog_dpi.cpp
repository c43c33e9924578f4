// window/dialog_dpi.cpp
#include "window/dialog_dpi.h"

#include "document/item_preview.h"
#include "resources/resource.h"
#include "window/color_combo.h"
#include "window/dialog_document.h"
#include "window/dpi.h"

namespace {

// The preview control's side in the dialog template, in dialog units.
constexpr int kPreviewFrameUnits = 60;

}  // namespace

int PreviewFrameSide(HWND dialog)
{
    // In the dialog's own units, not the control's size: a bitmap control
    // takes its bitmap's size.
    RECT frame = {0, 0, kPreviewFrameUnits, kPreviewFrameUnits};
    if (!MapDialogRect(dialog, &frame)) return kPreviewSide;
    const int side = frame.right < frame.bottom ? frame.right : frame.bottom;
    return side > 0 ? side : kPreviewSide;
}

void FitDialogToDpi(HWND dialog, UINT dpi)
{
    MAINDIALOGDATA& data = DialogData(dialog);
    HFONT font = CreateGuiFont(dpi);
    if (font != data.guiFont) {
        for (int id : {IDC_IMAGELIST, IDC_CORNER, IDC_COLOR})
            SendDlgItemMessageW(dialog, id, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
        FreeGuiFont(data.guiFont);
        data.guiFont = font;
    }

    // The box measured its items when it was made; after a move they are measured again.
    const int itemHeight = ColorItemHeight(dpi);
    for (WPARAM which : {static_cast<WPARAM>(-1), static_cast<WPARAM>(0)})
        if (SendDlgItemMessageW(dialog, IDC_COLOR, CB_GETITEMHEIGHT, which, 0) != itemHeight)
            SendDlgItemMessageW(dialog, IDC_COLOR, CB_SETITEMHEIGHT, which, itemHeight);

    SetDocumentPreviewSide(*data.document, PreviewFrameSide(dialog));
}
