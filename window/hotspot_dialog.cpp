// window/hotspot_dialog.cpp
#include "window/hotspot_dialog.h"

#include <algorithm>
#include <cwchar>
#include <string>

#include "document/resource_text.h"
#include "imaging/bitmap_utils.h"
#include "resources/resource.h"
#include "window/app_state.h"
#include "window/modal_services.h"

namespace {

// Lets the user place a hot spot on an enlarged image with the mouse, the arrow keys or two number
// boxes. ChooseHotspot checks the choice, registers the picture's window class and runs the
// dialog. The picture paints and turns input into WM_HOTSPOT_AT or WM_HOTSPOT_BY; the dialog's
// procedure does the changing. Painting and mouse hits both take the image's place from
// HotspotImageRect, so a click lands on the pixel seen there. The caller's HOTSPOTCHOICE is
// changed directly, even before a cancel, so the caller must look at the answer.
const wchar_t kPictureClass[] = L"PictavorHotspotPicture";

// The picture asks its dialog to put the hot spot on a point of its client
// area (lParam), or to move it by (wParam, lParam) pixels.
constexpr UINT WM_HOTSPOT_AT = WM_APP + 1;
constexpr UINT WM_HOTSPOT_BY = WM_APP + 2;

// ChooseHotspot holds this on its stack; the dialog keeps only its address.
struct HOTSPOTSTATE {
    HOTSPOTCHOICE* choice;
    bool showing;  // the numbers are being set from the choice, not typed
};

// Null until WM_INITDIALOG has stored the pointer. Messages can arrive before that, so callers
// test for it.
HOTSPOTSTATE* StateOf(HWND dialog) { return reinterpret_cast<HOTSPOTSTATE*>(GetWindowLongPtrW(dialog, DWLP_USER)); }

// The image's pixel under a point of the picture, kept inside the image.
POINT PixelAt(const HOTSPOTCHOICE& choice, const RECT& place, POINT at)
{
    const long long w = place.right - place.left, h = place.bottom - place.top;
    // Scales back from the screen to the image: with 32 pixels shown 320 wide from left 10, a
    // point at 45 gives 35 * 32 / 320 = 3.
    long long x = w > 0 ? (at.x - place.left) * static_cast<long long>(choice.width) / w : 0;
    long long y = h > 0 ? (at.y - place.top) * static_cast<long long>(choice.height) / h : 0;
    if (at.x < place.left) x = 0;
    if (at.y < place.top) y = 0;
    // A drag goes on outside the picture while the mouse is captured, so a point past an edge
    // takes the edge's pixel: in a width of 32, 33 becomes 31.
    x = x < 0 ? 0 : x >= choice.width ? choice.width - 1 : x;
    y = y < 0 ? 0 : y >= choice.height ? choice.height - 1 : y;
    return {static_cast<LONG>(x), static_cast<LONG>(y)};
}

// The image enlarged over a checkerboard, and the cross through the middle of
// the hot spot's pixel in the colours' inverse, so that it shows on any image.
void PaintPicture(HWND picture, HDC dc, const HOTSPOTCHOICE& choice)
{
    RECT client;
    GetClientRect(picture, &client);
    const int width = client.right, height = client.bottom;
    if (width <= 0 || height <= 0) return;
    // The whole client area is composed in memory and copied once, so no half-drawn state shows.
    std::vector<uint32_t> shown(static_cast<size_t>(width) * height, GetSysColor(COLOR_BTNFACE));
    // GetSysColor gives 0x00BBGGRR; the section wants 0x00RRGGBB.
    for (uint32_t& p : shown) p = ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF);
    const RECT place = HotspotImageRect(choice.width, choice.height, width, height);
    const int placeWidth = place.right - place.left, placeHeight = place.bottom - place.top;
    const std::vector<uint32_t>& pixels = *choice.pixels;
    for (int y = 0; y < placeHeight; ++y) {
        // Each row shown repeats or skips source rows: with 32 rows shown 320 high, rows 0 to 9
        // read source row 0.
        const size_t sourceRow = static_cast<size_t>(static_cast<long long>(y) * choice.height / placeHeight);
        uint32_t* to = &shown[static_cast<size_t>(place.top + y) * width + place.left];
        for (int x = 0; x < placeWidth; ++x) {
            const size_t sourceX = static_cast<size_t>(static_cast<long long>(x) * choice.width / placeWidth);
            const uint32_t p = pixels[sourceRow * choice.width + sourceX];
            // Bit 3 of x ^ y flips every 8 pixels in both directions, which gives squares of 8:
            // (0, 0) is white, (8, 0) grey and (8, 8) white again.
            const uint32_t back = ((x ^ y) & 8) ? 0xC8C8C8u : 0xFFFFFFu;
            const uint32_t a = p >> 24;
            uint32_t out = 0;
            for (int shift = 0; shift < 24; shift += 8) {
                const uint32_t c = (p >> shift) & 0xFF, b = (back >> shift) & 0xFF;
                // Mixes by alpha, with 127 added to round to the nearest. Alpha 255 gives the
                // image's colour exactly and 0 the checkerboard's; 200 over 255 at alpha 128 gives
                // 227.
                out |= ((c * a + b * (255 - a) + 127) / 255) << shift;
            }
            to[x] = out;
        }
    }
    // The hot spot's pixel on the screen, and the cross through its middle.
    const LONG left = place.left + static_cast<LONG>(static_cast<long long>(choice.x) * placeWidth / choice.width);
    const LONG right = place.left + static_cast<LONG>(static_cast<long long>(choice.x + 1) * placeWidth / choice.width);
    const LONG top = place.top + static_cast<LONG>(static_cast<long long>(choice.y) * placeHeight / choice.height);
    const LONG bottom = place.top + static_cast<LONG>(static_cast<long long>(choice.y + 1) * placeHeight / choice.height);
    // right - 1 is the pixel's last column: 40 and 50 give (40 + 49) / 2 = 44. In a shrunk image
    // right may equal left, and the middle is then left itself.
    const LONG middleX = (left + (right > left ? right - 1 : left)) / 2;
    const LONG middleY = (top + (bottom > top ? bottom - 1 : top)) / 2;
    // The middle lies inside the image's rectangle, and so inside the buffer, only because the
    // choice is kept within the image.
    for (int x = place.left; x < place.right; ++x) shown[static_cast<size_t>(middleY) * width + x] ^= 0xFFFFFFu;
    // The row has already inverted the crossing point; inverting it again would bring its old
    // colour back.
    for (int y = place.top; y < place.bottom; ++y)
        if (y != middleY) shown[static_cast<size_t>(y) * width + middleX] ^= 0xFFFFFFu;

    BITMAPINFO info = {};
    info.bmiHeader = MakeInfoHeader(width, -height, 32);  // rows from the top
    SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 0, 0,
                      static_cast<UINT>(height), shown.data(), &info, DIB_RGB_COLORS);
    // DrawFocusRect inverts what is under it, so it comes last, over fresh pixels.
    if (GetFocus() == picture) DrawFocusRect(dc, &client);
}

LRESULT CALLBACK PictureProc(HWND picture, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND dialog = GetParent(picture);
    switch (message) {
    // Without this the dialog manager would use the arrow keys to move the focus between controls.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_KEYDOWN: {
        const int dx = wParam == VK_LEFT ? -1 : wParam == VK_RIGHT ? 1 : 0;
        const int dy = wParam == VK_UP ? -1 : wParam == VK_DOWN ? 1 : 0;
        if (dx || dy) SendMessageW(dialog, WM_HOTSPOT_BY, static_cast<WPARAM>(dx), dy);
        return 0;
    }
    case WM_LBUTTONDOWN:
        SetFocus(picture);
        // Capture keeps the moves coming when the mouse leaves the picture with the button held.
        SetCapture(picture);
        SendMessageW(dialog, WM_HOTSPOT_AT, 0, lParam);
        return 0;
    case WM_MOUSEMOVE:
        // Only a drag that began in the picture moves the hot spot, not a button pressed elsewhere
        // and moved over it.
        if (GetCapture() == picture && (wParam & MK_LBUTTON)) SendMessageW(dialog, WM_HOTSPOT_AT, 0, lParam);
        return 0;
    case WM_LBUTTONUP:
        if (GetCapture() == picture) ReleaseCapture();
        return 0;
    case WM_SETFOCUS:
    // The focus rectangle is part of the painted picture, so it appears or goes with a new paint.
    case WM_KILLFOCUS: InvalidateRect(picture, nullptr, FALSE); return 0;
    // PaintPicture covers the whole client area; erasing first would only flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        // BeginPaint and EndPaint run even with nothing to draw, since they validate the area;
        // otherwise WM_PAINT would keep coming.
        HDC dc = BeginPaint(picture, &paint);
        const HOTSPOTSTATE* state = StateOf(dialog);
        if (dc && state) PaintPicture(picture, dc, *state->choice);
        EndPaint(picture, &paint);
        return 0;
    }
    default: return DefWindowProcW(picture, message, wParam, lParam);
    }
}

bool RegisterPictureClass()
{
    WNDCLASSW windowClass = {};
    // A later call finds the class already there; registering it a second time would fail.
    if (GetClassInfoW(appInstance, kPictureClass, &windowClass)) return true;
    windowClass.style = CS_GLOBALCLASS;
    windowClass.lpfnWndProc = PictureProc;
    windowClass.hInstance = appInstance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_CROSS);
    windowClass.lpszClassName = kPictureClass;
    return RegisterClassW(&windowClass) != 0;
}

// The numbers and the cross show the choice.
void ShowHotspot(HWND dialog, HOTSPOTSTATE& state)
{
    // Setting a box's text sends EN_CHANGE at once, while the other box still holds its old
    // number. Without the flag, a move from (3, 3) to (5, 6) would read back (5, 3) and lose the
    // new y.
    state.showing = true;
    SetDlgItemInt(dialog, IDC_HOTSPOT_X, static_cast<UINT>(state.choice->x), FALSE);
    SetDlgItemInt(dialog, IDC_HOTSPOT_Y, static_cast<UINT>(state.choice->y), FALSE);
    state.showing = false;
    InvalidateRect(GetDlgItem(dialog, IDC_HOTSPOT_PICTURE), nullptr, FALSE);
}

// Takes 64-bit coordinates so that a step added to the old place can't overflow before it is
// clamped. At x 0 the left arrow changes nothing.
void MoveHotspot(HWND dialog, HOTSPOTSTATE& state, long long x, long long y)
{
    HOTSPOTCHOICE& choice = *state.choice;
    choice.x = static_cast<int32_t>(x < 0 ? 0 : x >= choice.width ? choice.width - 1 : x);
    choice.y = static_cast<int32_t>(y < 0 ? 0 : y >= choice.height ? choice.height - 1 : y);
    ShowHotspot(dialog, state);
}

// A number typed inside the image moves the cross; OK checks what is typed.
bool ReadNumber(HWND dialog, int id, int limit, int32_t& value)
{
    BOOL read = FALSE;
    const UINT number = GetDlgItemInt(dialog, id, &read, FALSE);
    // An empty box, other text or a number too large to read leaves `read` FALSE. With a limit of
    // 32, 0 to 31 pass; on failure `value` stays as it was.
    if (!read || number >= static_cast<UINT>(limit)) return false;
    value = static_cast<int32_t>(number);
    return true;
}

INT_PTR CALLBACK HotspotDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    HOTSPOTSTATE* state = StateOf(dialog);
    switch (message) {
    case WM_INITDIALOG: {
        state = reinterpret_cast<HOTSPOTSTATE*>(lParam);
        // Stored before the boxes are filled, because their EN_CHANGE comes back through this
        // procedure and looks for it.
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        SetDlgItemTextW(dialog, IDC_HOTSPOT_SIZE,
                        FormatText(IDS_HOTSPOT_SIZE, {std::to_wstring(state->choice->width),
                                                      std::to_wstring(state->choice->height)})
                            .c_str());
        // Moving to its own place clamps a hot spot that lies outside the image, before anything
        // is painted from it.
        MoveHotspot(dialog, *state, state->choice->x, state->choice->y);
        SetFocus(GetDlgItem(dialog, IDC_HOTSPOT_PICTURE));
        return FALSE;  // the focus is set
    }
    case WM_HOTSPOT_AT: {
        if (!state) return FALSE;
        RECT client;
        GetClientRect(GetDlgItem(dialog, IDC_HOTSPOT_PICTURE), &client);
        const RECT place = HotspotImageRect(state->choice->width, state->choice->height, client.right, client.bottom);
        // The coordinates are signed: during a drag past the left edge the low word 65531 means
        // -5.
        const POINT at = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        const POINT pixel = PixelAt(*state->choice, place, at);
        MoveHotspot(dialog, *state, pixel.x, pixel.y);
        return TRUE;
    }
    case WM_HOTSPOT_BY:
        if (!state) return FALSE;
        // The casts to int bring back the sign: a step of -1 travelled as a huge WPARAM.
        MoveHotspot(dialog, *state, static_cast<long long>(state->choice->x) + static_cast<int>(wParam),
                    static_cast<long long>(state->choice->y) + static_cast<int>(lParam));
        return TRUE;
    case WM_COMMAND: {
        if (!state) return FALSE;
        const int id = LOWORD(wParam);
        if ((id == IDC_HOTSPOT_X || id == IDC_HOTSPOT_Y) && HIWORD(wParam) == EN_CHANGE && !state->showing) {
            int32_t x = state->choice->x, y = state->choice->y;
            // Both numbers must be good before either is taken, so the cross stays put while a box
            // is empty in mid-typing. The boxes are not written back, which would disturb the
            // typing.
            if (ReadNumber(dialog, IDC_HOTSPOT_X, state->choice->width, x) &&
                ReadNumber(dialog, IDC_HOTSPOT_Y, state->choice->height, y)) {
                state->choice->x = x;
                state->choice->y = y;
                InvalidateRect(GetDlgItem(dialog, IDC_HOTSPOT_PICTURE), nullptr, FALSE);
            }
        } else if (id == IDOK) {
            int32_t x = 0, y = 0;
            const bool xGood = ReadNumber(dialog, IDC_HOTSPOT_X, state->choice->width, x);
            // Y is read only when X is good, so xGood also tells which box to return to.
            if (!xGood || !ReadNumber(dialog, IDC_HOTSPOT_Y, state->choice->height, y)) {
                // A number outside the image: back to the box that holds it.
                HWND box = GetDlgItem(dialog, xGood ? IDC_HOTSPOT_Y : IDC_HOTSPOT_X);
                MessageBeep(MB_ICONWARNING);
                // Unlike a bare SetFocus, this message keeps the dialog's default button in step
                // with the focus.
                SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(box), TRUE);
                SendMessageW(box, EM_SETSEL, 0, -1);
                return TRUE;
            }
            // Taken from the boxes again, since the choice holds the last pair that was good
            // together.
            state->choice->x = x;
            state->choice->y = y;
            EndDialog(dialog, IDOK);
        } else if (id == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
        }
        return TRUE;
    }
    default: return FALSE;
    }
}

}  // namespace

RECT HotspotImageRect(int imageWidth, int imageHeight, int width, int height)
{
    // The empty rectangle also keeps the divisions below from dividing by zero.
    if (imageWidth <= 0 || imageHeight <= 0 || width <= 0 || height <= 0) return {0, 0, 0, 0};
    long long w, h;
    // Whole division: a 32 x 32 image in 200 x 150 gets min(6, 4) = 4 and becomes 128 x 128 at
    // (36, 11). An image larger than the area either way gets 0 and is shrunk below.
    const long long factor = std::min(width / imageWidth, height / imageHeight);
    if (factor >= 1) {
        // Whole pixels, each as large as the others.
        w = imageWidth * factor;
        h = imageHeight * factor;
    } else if (static_cast<long long>(imageWidth) * height > static_cast<long long>(imageHeight) * width) {
        w = width;
        // The width is the tighter side here: 400 x 100 in 200 x 200 becomes 200 x 50. At least
        // one row stays, where 1000 x 1 would round down to none.
        h = std::max(1LL, static_cast<long long>(imageHeight) * width / imageWidth);
    } else {
        h = height;
        w = std::max(1LL, static_cast<long long>(imageWidth) * height / imageHeight);
    }
    const LONG left = static_cast<LONG>((width - w) / 2), top = static_cast<LONG>((height - h) / 2);
    return {left, top, left + static_cast<LONG>(w), top + static_cast<LONG>(h)};
}

INT_PTR ChooseHotspot(HWND owner, HOTSPOTCHOICE& choice)
{
    // PaintPicture indexes the pixels by width and height without checks, so their number must
    // match exactly.
    if (!choice.pixels || choice.width <= 0 || choice.height <= 0 ||
        choice.pixels->size() != static_cast<size_t>(choice.width) * static_cast<size_t>(choice.height)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    if (!RegisterPictureClass()) return -1;
    HOTSPOTSTATE state = {&choice, false};
    return ShowDialogBox(appInstance, MAKEINTRESOURCEW(IDD_HOTSPOT), owner, HotspotDialogProc,
                         reinterpret_cast<LPARAM>(&state));
}
