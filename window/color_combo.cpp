// window/color_combo.cpp
#include "window/color_combo.h"

#include <commdlg.h>

#include "document/item_settings.h"
#include "imaging/bitmap_utils.h"
#include "model/colors.h"
#include "model/win32_holders.h"
#include "resources/resource.h"
#include "window/dialog_document.h"
#include "window/dpi.h"
#include "window/list_commands.h"
#include "window/modal_services.h"

namespace {

// At 96 DPI.
constexpr int kSwatchLeft = 2, kSwatchRight = 14, kTextLeft = 16, kSwatchInset = 2;

// The colour of the image's own pixel under a point of its preview: the
// preview shows the image scaled, over a checkerboard, with its key colour or
// mask applied, so its own pixels are not the image's. Outside the image,
// nothing.
COLORREF ImagePixelUnder(HBITMAP image, int previewSide, POINT point)
{
    BITMAP info = {};
    if (!GetObjectW(image, sizeof info, &info)) return CLR_INVALID;
    const RECT place = PreviewImageRect(info.bmWidth, info.bmHeight, previewSide, previewSide);
    if (point.x < place.left || point.y < place.top || point.x >= place.right || point.y >= place.bottom)
        return CLR_INVALID;
    ScopedMemoryDC dc(nullptr);
    if (!dc.dc) return CLR_INVALID;
    ScopedSelectObject select(dc.dc, image);
    // In 64 bits: a side times a side passes 2^31.
    const long long x = static_cast<long long>(point.x - place.left) * info.bmWidth / (place.right - place.left);
    const long long y = static_cast<long long>(point.y - place.top) * info.bmHeight / (place.bottom - place.top);
    return GetPixel(dc.dc, static_cast<int>(x), static_cast<int>(y));
}

// The colour combo box shows the custom colour's new swatch at once: its
// selection field is drawn only when its selection changes.
void RedrawColorCombo(HWND dialog)
{
    HWND combo = GetDlgItem(dialog, IDC_COLOR);
    InvalidateRect(combo, nullptr, TRUE);
    UpdateWindow(combo);
}

}  // namespace

int ColorItemHeight(UINT dpi)
{
    HFONT font = CreateGuiFont(dpi);
    SIZE size = {};
    {
        ScopedWindowDC screen(nullptr);
        if (screen.dc) {
            ScopedSelectObject select(screen.dc, font);
            GetTextExtentPoint32W(screen.dc, L"Ag", 2, &size);
        }
    }
    FreeGuiFont(font);
    return size.cy + ScaleForDpi(4, dpi);
}

void MeasureColorItem(HWND dialog, MEASUREITEMSTRUCT* measure)
{
    measure->itemHeight = static_cast<UINT>(ColorItemHeight(WindowDpi(dialog)));
}

void DrawColorItem(HWND dialog, const DRAWITEMSTRUCT* draw)
{
    // A disabled box is greyed like the others, also where the system draws it without ODS_DISABLED.
    const bool disabled = (draw->itemState & ODS_DISABLED) || (draw->hwndItem && !IsWindowEnabled(draw->hwndItem));
    const bool selected = !disabled && (draw->itemState & ODS_SELECTED);
    const int background = selected ? COLOR_HIGHLIGHT : disabled ? COLOR_3DLIGHT : COLOR_WINDOW;
    const int foreground = selected ? COLOR_HIGHLIGHTTEXT : disabled ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT;
    FillRect(draw->hDC, &draw->rcItem, GetSysColorBrush(background));
    // An empty selection field has no item; data outside the table names no colour.
    if (static_cast<int>(draw->itemID) < 0 || draw->itemData > kCustomColorIndex) return;
    const COLORENTRY& entry = transparentColors[draw->itemData];
    const UINT dpi = WindowDpi(draw->hwndItem);
    const int swatchLeft = ScaleForDpi(kSwatchLeft, dpi), swatchRight = ScaleForDpi(kSwatchRight, dpi);
    const int swatchInset = ScaleForDpi(kSwatchInset, dpi), textLeft = ScaleForDpi(kTextLeft, dpi);
    const COLORREF color = GetIndexColor(static_cast<int>(draw->itemData), DialogDocument(dialog).customColor);

    ScopedGdiObject<HBRUSH> brush(CreateSolidBrush(color));
    ScopedGdiObject<HPEN> pen(CreatePen(PS_SOLID, 0, GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT)));
    if (brush.handle && pen.handle) {
        ScopedSelectObject selectBrush(draw->hDC, brush.handle);
        ScopedSelectObject selectPen(draw->hDC, pen.handle);
        const RECT& r = draw->rcItem;
        Rectangle(draw->hDC, r.left + swatchLeft, r.top + swatchInset, r.left + swatchRight, r.bottom - swatchInset);
    }

    SetBkMode(draw->hDC, TRANSPARENT);
    SetTextColor(draw->hDC, GetSysColor(foreground));
    RECT text = draw->rcItem;
    text.left += textLeft;
    DrawTextW(draw->hDC, entry.name, -1, &text, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    if (draw->itemState & ODS_FOCUS) DrawFocusRect(draw->hDC, &draw->rcItem);
}

bool ChooseCustomColor(HWND dialog)
{
    CHOOSECOLORW choose = {};
    choose.lStructSize = sizeof choose;
    choose.hwndOwner = dialog;
    choose.rgbResult = DialogDocument(dialog).customColor;
    choose.lpCustColors = DialogData(dialog).swatches;
    choose.Flags = CC_RGBINIT;
    if (!ShowColorDialog(&choose)) return false;
    SetDocumentCustomColor(DialogDocument(dialog), choose.rgbResult);
    RedrawColorCombo(dialog);
    return true;
}

void PickColorFromPreview(HWND dialog)
{
    const int index = GetSelectedItemIndex(dialog);
    if (index < 0) return;
    ICONDOCUMENT& document = DialogDocument(dialog);
    const ICONITEM& item = document.items[static_cast<size_t>(index)];

    HWND preview = GetDlgItem(dialog, IDC_PREVIEW);
    POINT point;
    GetCursorPos(&point);
    ScreenToClient(preview, &point);
    // The preview shown, whatever side the DPI gave it.
    BITMAP shown = {};
    if (!item.preview || !GetObjectW(item.preview, sizeof shown, &shown)) return;
    const COLORREF color = ImagePixelUnder(item.image, shown.bmWidth, point);
    // A pixel that can't be read (the mouse already left the picture) picks nothing.
    if (color == CLR_INVALID) return;

    for (int row = 0; row < kCustomColorIndex; ++row)
        if (transparentColors[row].color == color) {
            SetDocumentItemColor(document, static_cast<size_t>(index), row);
            return;
        }
    SetDocumentCustomColor(document, color);
    SetDocumentItemColor(document, static_cast<size_t>(index), kCustomColorIndex);
    RedrawColorCombo(dialog);
}
