#include "app/about_box.h"

#include <algorithm>

#include "app/box_frame.h"
#include "input/keystroke.h"
#include "input/typing_modes.h"
#include "keys/app_instance.h"
#include "keys/texts.h"
#include "render/screen_scale.h"
#include "res/resource_ids.h"

HWND aboutBox;

namespace {

RECT buttonsRow; // OK and Settings: the one row the scan highlights
constexpr UINT MAX_CONTROLS = 8;

// What the template says, in dialog units, to lay the box out again at another DPI.
struct Placed {
    HWND control;
    RECT units;
};
Placed placed[MAX_CONTROLS];
UINT placedCount;
SIZE clientUnits;
LOGFONTW templateFont; // the dialog manager's, made at fontDpi
UINT fontDpi;
HFONT dpiFont; // for a DPI the box was moved to; null while the dialog manager's serves
UINT aboutDpi; // as Windows last told it: Wine never tells a window of a new DPI
UINT aboutScale; // the keypad's scale its buttons were laid out for

// A text's size in the control's font.
SIZE extentIn(HWND control, const wchar_t *text)
{
    HDC dc = GetDC(control);
    HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    SIZE size = {};
    GetTextExtentPoint32W(dc, text, lstrlenW(text), &size);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return size;
}

// A button's width for its text in the box's font and a rest's countdown
// after it ("OK 0.6"), with a margin.
int textWidth(HWND button)
{
    wchar_t text[TEXT_CAPACITY] = {};
    GetWindowTextW(button, text, TEXT_CAPACITY);
    wchar_t counting[TEXT_CAPACITY];
    formatText(counting, IDS_REST_COUNTDOWN, text, 0u, 0u);
    const SIZE size = extentIn(button, counting);
    return size.cx + size.cy; // half a line's height each side
}

// Each line of text as wide as it is in the box's font, so that no language's is cut.
void fitTexts(HWND dialog, HWND ok, HWND settings)
{
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (child == ok || child == settings ||
            (GetWindowLongPtrW(child, GWL_STYLE) & SS_TYPEMASK) != SS_LEFT)
            continue;
        wchar_t text[TEXT_CAPACITY] = {};
        GetWindowTextW(child, text, TEXT_CAPACITY);
        RECT place;
        GetWindowRect(child, &place);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT *>(&place), 2);
        // One pixel more: the static's own last.
        const int width = std::max(static_cast<int>(place.right - place.left),
                                   static_cast<int>(extentIn(child, text).cx) + 1);
        MoveWindow(child, place.left, place.top, width, place.bottom - place.top, FALSE);
    }
}

// A dialog's base units in a font, as the dialog manager reckons them.
SIZE baseUnitsOf(HFONT font)
{
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW metrics = {};
    GetTextMetricsW(dc, &metrics);
    SIZE letters = {};
    GetTextExtentPoint32W(dc, L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52,
                          &letters);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return {(letters.cx / 26 + 1) / 2, metrics.tmHeight};
}

// As the dialog manager maps them: a control's place and its size each on its own.
RECT toUnits(const RECT &pixels, SIZE base)
{
    const int left = MulDiv(pixels.left, 4, base.cx), top = MulDiv(pixels.top, 8, base.cy);
    return {left, top, left + MulDiv(pixels.right - pixels.left, 4, base.cx),
            top + MulDiv(pixels.bottom - pixels.top, 8, base.cy)};
}

RECT toPixels(const RECT &units, SIZE base)
{
    const int left = MulDiv(units.left, base.cx, 4), top = MulDiv(units.top, base.cy, 8);
    return {left, top, left + MulDiv(units.right - units.left, base.cx, 4),
            top + MulDiv(units.bottom - units.top, base.cy, 8)};
}

// The template's places, read back from what the dialog manager made of it.
void rememberTemplate(HWND dialog)
{
    RECT base = {0, 0, 4, 8};
    MapDialogRect(dialog, &base);
    const SIZE units = {base.right, base.bottom};
    placedCount = 0;
    for (HWND child = GetWindow(dialog, GW_CHILD); child && placedCount < MAX_CONTROLS;
         child = GetWindow(child, GW_HWNDNEXT)) {
        RECT rect;
        GetWindowRect(child, &rect);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT *>(&rect), 2);
        placed[placedCount++] = {child, toUnits(rect, units)};
    }
    RECT client;
    GetClientRect(dialog, &client);
    const RECT clientIn = toUnits(client, units);
    clientUnits = {clientIn.right, clientIn.bottom};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0)), sizeof templateFont,
               &templateFont);
    fontDpi = windowDpi(dialog);
}

// The template at a DPI: its font made for it, every control where its dialog
// units put it; answers the client size.
SIZE placeTemplate(HWND dialog, UINT dpi)
{
    LOGFONTW font = templateFont;
    font.lfHeight = MulDiv(font.lfHeight, static_cast<int>(dpi), static_cast<int>(fontDpi));
    HFONT made = CreateFontIndirectW(&font);
    if (!made)
        return {0, 0};
    const SIZE base = baseUnitsOf(made);
    for (UINT i = 0; i < placedCount; ++i) {
        const RECT rect = toPixels(placed[i].units, base);
        SendMessageW(placed[i].control, WM_SETFONT, reinterpret_cast<WPARAM>(made), FALSE);
        MoveWindow(placed[i].control, rect.left, rect.top, rect.right - rect.left,
                   rect.bottom - rect.top, FALSE);
    }
    SendMessageW(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(made), FALSE);
    if (dpiFont)
        DeleteObject(dpiFont); // no control holds it any more
    dpiFont = made;
    return {MulDiv(clientUnits.cx, base.cx, 4), MulDiv(clientUnits.cy, base.cy, 8)};
}

void registerButtons(HWND dialog)
{
    const HWND buttons[] = {GetDlgItem(dialog, IDOK), GetDlgItem(dialog, IDC_ABOUT_SETTINGS)};
    const UINT rows[] = {0, 0};
    setBoxTargets(dialog, buttons, rows, ARRAYSIZE(buttons));
}

bool pressButton(HWND dialog, WORD id)
{
    if (id != IDOK && id != IDCANCEL && id != IDC_ABOUT_SETTINGS)
        return false;
    closeBox(dialog, id);
    return true;
}

} // namespace

SIZE layoutAboutButtons(HWND dialog, SIZE client, UINT dpi)
{
    HWND ok = GetDlgItem(dialog, IDOK);
    HWND settings = GetDlgItem(dialog, IDC_ABOUT_SETTINGS);
    fitTexts(dialog, ok, settings);
    RECT place;
    GetWindowRect(ok, &place);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT *>(&place), 2);
    const int least = boxButtonMinimum(screenScale);
    const int width = std::max({static_cast<int>(place.right - place.left), least, textWidth(ok),
                                textWidth(settings)});
    const int height = std::max(static_cast<int>(place.bottom - place.top), least);
    const int ring = boxFrameRing(screenScale);
    const int gap = 2 * ring; // each button's own frame clear of the other
    // The row's frame clear of the texts and the icon at its left, which would hide it.
    int left = place.left;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT other;
        GetWindowRect(child, &other);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT *>(&other), 2);
        if (child != ok && child != settings && other.left < place.left)
            left = std::max(left, static_cast<int>(other.right) + gap);
    }
    MoveWindow(ok, left, place.top, width, height, FALSE);
    MoveWindow(settings, left, place.top + height + gap, width, height, FALSE);
    buttonsRow = {left, place.top, left + width, place.top + 2 * height + gap};

    // The box grows to hold them and the row's frame, with the edges of its DPI.
    const LONG right = std::max(client.cx, buttonsRow.right + ring + ring);
    const LONG bottom = std::max(client.cy, buttonsRow.bottom + ring + ring);
    RECT frame = {0, 0, right, bottom};
    AdjustWindowRectExForDpi(&frame, static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_STYLE)),
                             FALSE, static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_EXSTYLE)),
                             dpi);
    return {frame.right - frame.left, frame.bottom - frame.top};
}

namespace {

void onAboutInit(HWND dialog)
{
    aboutBox = dialog;
    // The frame is drawn on the box around its buttons, never over them.
    SetWindowLongPtrW(dialog, GWL_STYLE, GetWindowLongPtrW(dialog, GWL_STYLE) | WS_CLIPCHILDREN);
    rememberTemplate(dialog);
    aboutDpi = windowDpi(dialog);
    aboutScale = screenScale;
    RECT client;
    GetClientRect(dialog, &client);
    const SIZE size = layoutAboutButtons(dialog, {client.right, client.bottom}, aboutDpi);
    placeBoxBesideOwner(dialog, size, boxFrameRing(screenScale));
    registerButtons(dialog); // rests and the scan work it as the keys
}

// Laid out again from its template at the new DPI, where Windows suggests.
void onAboutDpiChanged(HWND dialog, UINT dpi, const RECT *suggested)
{
    aboutDpi = dpi;
    const SIZE client = placeTemplate(dialog, dpi);
    const SIZE size = layoutAboutButtons(dialog, client, dpi);
    RECT own;
    GetWindowRect(dialog, &own);
    placeBoxAt(dialog, suggested ? *suggested : own, size);
    registerButtons(dialog);
    repaintBox(dialog);
}

// The size the box takes at a DPI, for the place Windows suggests with it:
// laid out there, measured, and laid out back at its own DPI, unpainted between.
BOOL onAboutGetDpiScaledSize(HWND dialog, UINT dpi, SIZE *answer)
{
    if (!answer)
        return FALSE;
    *answer = layoutAboutButtons(dialog, placeTemplate(dialog, dpi), dpi);
    layoutAboutButtons(dialog, placeTemplate(dialog, aboutDpi), aboutDpi);
    return TRUE;
}

} // namespace

INT_PTR CALLBACK aboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        onAboutInit(dialog);
        return TRUE; // focus on the first tab stop, OK
    case WM_COMMAND:
        return pressButton(dialog, LOWORD(wParam));
    case BOXMSG_PRESS:
        return pressButton(dialog, static_cast<WORD>(wParam)); // any means: nothing to keep here
    case WM_PAINT:
        paintBoxHighlight(dialog, &buttonsRow, 1, screenScale);
        return TRUE;
    case WM_DPICHANGED:
        onAboutDpiChanged(dialog, LOWORD(wParam), reinterpret_cast<const RECT *>(lParam));
        return TRUE;
    case WM_GETDPISCALEDSIZE:
        // A dialog answers through DWLP_MSGRESULT.
        SetWindowLongPtrW(
            dialog, DWLP_MSGRESULT,
            onAboutGetDpiScaledSize(dialog, LOWORD(wParam), reinterpret_cast<SIZE *>(lParam)));
        return TRUE;
    case WM_DESTROY:
        if (aboutBox == dialog) {
            aboutBox = nullptr;
            clearBoxTargets(dialog);
        }
        break;
    case WM_NCDESTROY:
        // The controls are gone: the font made for them may go too.
        if (dpiFont)
            DeleteObject(dpiFont);
        dpiFont = nullptr;
        break;
    }
    return FALSE;
}

void showAboutAtKeypadSize()
{
    if (!aboutBox || aboutScale == screenScale)
        return;
    aboutScale = screenScale;
    const SIZE size = layoutAboutButtons(aboutBox, placeTemplate(aboutBox, aboutDpi), aboutDpi);
    placeBoxBesideOwner(aboutBox, size, boxFrameRing(screenScale));
    registerButtons(aboutBox);
    repaintBox(aboutBox);
}

INT_PTR showAboutBox(HWND owner)
{
    // The box's modal loop dispatches further About commands (another program can post
    // them): a nested second box would re-enable the keypad when either one closes.
    static bool open = false;
    if (open) {
        if (aboutBox)
            SetForegroundWindow(aboutBox);
        return 0;
    }
    open = true;
    // The application the box gives the front back to when it closes.
    refreshTargetWindow();
    const INT_PTR result =
        DialogBoxParamW(appInstance, MAKEINTRESOURCEW(IDD_ABOUTBOX), owner, aboutDlgProc, 0);
    open = false;
    return result > 0 ? result : 0;
}
