#include "app/key_notice.h"

#include <algorithm>

#include "app/about_box.h"
#include "app/box_frame.h"
#include "app/settings_box.h"
#include "input/key_accessible.h"
#include "input/key_windows.h"
#include "keys/app_instance.h"
#include "keys/keypad_geometry.h"
#include "keys/texts.h"
#include "render/screen_scale.h"
#include "res/resource_ids.h"

HWND keyNotice;

namespace {

constexpr int TITLE_SHOWN = 64; // characters of the program's title, the last an ellipsis
constexpr int PADDING_X = 6;    // at 96 DPI
constexpr int PADDING_Y = 4;
constexpr int NARROWEST = 160; // the least width its text is wrapped at beside the keypad

HFONT noticeFont;
UINT noticeFontDpi; // the DPI noticeFont was made for
wchar_t noticeText[512];

int atDpi(int length, UINT dpi) { return MulDiv(length, static_cast<int>(dpi), BASE_DPI); }

// The top-level window's title, or else its program's file name.
void nameOf(HWND receiver, wchar_t (&name)[TITLE_SHOWN])
{
    name[0] = 0;
    HWND top = GetAncestor(receiver, GA_ROOT);
    HWND titled = top ? top : receiver;
    const int length = GetWindowTextW(titled, name, TITLE_SHOWN);
    if (GetWindowTextLengthW(titled) > length)
        name[TITLE_SHOWN - 2] = L'\x2026';
    if (length > 0)
        return;
    DWORD id = 0;
    GetWindowThreadProcessId(receiver, &id);
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
    if (!process)
        return;
    wchar_t path[MAX_PATH];
    DWORD size = MAX_PATH;
    if (QueryFullProcessImageNameW(process, 0, path, &size)) {
        const wchar_t *file = path;
        for (const wchar_t *c = path; *c; ++c) {
            if (*c == L'\\')
                file = c + 1;
        }
        lstrcpynW(name, file, TITLE_SHOWN);
    }
    CloseHandle(process);
}

void composeText(KeyNotice notice, HWND receiver)
{
    wchar_t format[256] = {};
    if (notice == NOTICE_REFUSED) {
        loadTextInto(IDS_NOTICE_REFUSED, noticeText, ARRAYSIZE(noticeText));
        return;
    }
    wchar_t name[TITLE_SHOWN];
    nameOf(receiver, name);
    if (!name[0]) {
        loadTextInto(notice == NOTICE_SWITCH_UNHEARD ? IDS_NOTICE_SWITCH_UNNAMED
                                                     : IDS_NOTICE_ADMINISTRATOR_UNNAMED,
                     noticeText, ARRAYSIZE(noticeText));
        return;
    }
    loadTextInto(notice == NOTICE_SWITCH_UNHEARD ? IDS_NOTICE_SWITCH : IDS_NOTICE_ADMINISTRATOR,
                 format, ARRAYSIZE(format));
    // At most 255 characters of format and TITLE_SHOWN of title: the text fits noticeText.
    wsprintfW(noticeText, format, name);
}

// The DPI the notice is drawn at, for the keypad that owns it.
UINT keypadDpiOf(HWND notice)
{
    HWND owner = GetWindow(notice, GW_OWNER);
    return noticeDpi(windowDpi(owner ? owner : notice), screenScale);
}

int borderAt(UINT dpi) { return std::max(1, atDpi(1, dpi)); }


// The notice's size for its text wrapped at a width, at a DPI.
SIZE sizeForText(UINT dpi, int width)
{
    const int border = borderAt(dpi);
    const int padX = atDpi(PADDING_X, dpi) + border;
    const int padY = atDpi(PADDING_Y, dpi) + border;
    RECT text = {0, 0, std::max(1, width), 0};
    HDC dc = GetDC(keyNotice);
    HGDIOBJ old = SelectObject(dc, noticeFont ? noticeFont : GetStockObject(DEFAULT_GUI_FONT));
    DrawTextW(dc, noticeText, -1, &text, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(keyNotice, dc);
    return {text.right + 2 * padX, text.bottom + 2 * padY};
}

// The notice's size for its text, at the keypad's DPI and no wider than the keypad.
void layOut(HWND keypad)
{
    const UINT dpi = noticeDpi(windowDpi(keypad), screenScale);
    // Made again only for a new DPI, not at each move of a dragged keypad.
    if (!noticeFont || noticeFontDpi != dpi) {
        if (HFONT font = makeSystemFont(dpi, STATUS_FONT)) { // as the system's tooltips
            if (noticeFont)
                DeleteObject(noticeFont);
            noticeFont = font;
            noticeFontDpi = dpi;
        }
    }
    const int padX = atDpi(PADDING_X, dpi) + borderAt(dpi);
    const int gap = atDpi(PADDING_Y, dpi);
    RECT pad;
    GetWindowRect(keypad, &pad);
    const RECT work = workAreaAt(pad);
    SIZE size = sizeForText(dpi, toScreen(KEYPAD_WIDTH) - 2 * padX);
    POINT at;
    if (!placeNoticeBeside(pad, work, size, gap, at)) {
        // No side holds it at the keypad's width: narrower, where the keypad
        // leaves the most room at a side, rather than over the keys.
        const int room = std::max(pad.left - work.left, work.right - pad.right) - gap;
        if (room >= atDpi(NARROWEST, dpi)) {
            const SIZE narrow = sizeForText(dpi, room - 2 * padX);
            if (placeNoticeBeside(pad, work, narrow, gap, at))
                size = narrow;
            else
                placeNoticeBeside(pad, work, size, gap, at);
        }
    }
    SetWindowPos(keyNotice, HWND_TOPMOST, at.x, at.y, size.cx, size.cy,
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
    InvalidateRect(keyNotice, nullptr, FALSE);
}

void paintNotice(HWND window)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    const UINT dpi = keypadDpiOf(window);
    const int border = borderAt(dpi);
    HGDIOBJ brush = GetStockObject(DC_BRUSH);
    // A plain tooltip, in the system's colours: high contrast gives its own.
    SetDCBrushColor(dc, GetSysColor(COLOR_WINDOWFRAME));
    FillRect(dc, &client, static_cast<HBRUSH>(brush));
    RECT inside = client;
    InflateRect(&inside, -border, -border);
    SetDCBrushColor(dc, GetSysColor(COLOR_INFOBK));
    FillRect(dc, &inside, static_cast<HBRUSH>(brush));
    InflateRect(&inside, -atDpi(PADDING_X, dpi), -atDpi(PADDING_Y, dpi));
    HGDIOBJ old = SelectObject(dc, noticeFont ? noticeFont : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
    DrawTextW(dc, noticeText, -1, &inside, DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(dc, old);
    EndPaint(window, &paint);
}

} // namespace

UINT noticeDpi(UINT monitorDpi, UINT keypadScale)
{
    return std::max(monitorDpi, keypadScale * BASE_DPI);
}

bool placeNoticeBeside(const RECT &keypad, const RECT &work, SIZE size, int gap, POINT &at)
{
    const auto across = [&](LONG from, LONG low, LONG high, LONG length) {
        return std::max(low, std::min(from, high - length));
    };
    const LONG x = across(keypad.left, work.left, work.right, size.cx);
    const LONG y = across(keypad.top, work.top, work.bottom, size.cy);
    const POINT places[] = {
        {x, keypad.bottom + gap},
        {x, keypad.top - gap - size.cy},
        {keypad.right + gap, y},
        {keypad.left - gap - size.cx, y},
    };
    for (const POINT &place : places) {
        if (place.x >= work.left && place.y >= work.top && place.x + size.cx <= work.right &&
            place.y + size.cy <= work.bottom) {
            at = place;
            return true;
        }
    }
    at = {x, across(places[0].y, work.top, work.bottom, size.cy)};
    return false;
}

void showKeyNotice(HWND keypad, KeyNotice notice, HWND receiver)
{
    wchar_t before[ARRAYSIZE(noticeText)];
    lstrcpynW(before, noticeText, ARRAYSIZE(before));
    composeText(notice, receiver);
    // Renewed with the same words, as by a held key's repeats: only its time
    // starts again; a screen reader has said it already.
    const bool same = keyNotice && lstrcmpW(before, noticeText) == 0;
    if (same) {
        SetTimer(keyNotice, NOTICE_TIMER_ID, NOTICE_SHOWN_MS, nullptr);
        return;
    }
    if (!keyNotice) {
        // Owned by the keypad: above it, hidden with it, gone with it.
        keyNotice = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW,
                                    NOTICE_CLASS_NAME, noticeText, WS_POPUP, 0, 0, 0, 0, keypad,
                                    nullptr, appInstance, nullptr);
        if (!keyNotice)
            return;
    } else {
        SetWindowTextW(keyNotice, noticeText);
    }
    layOut(keypad);
    // Counted from the last key that could not go: a renewal, never a second notice.
    SetTimer(keyNotice, NOTICE_TIMER_ID, NOTICE_SHOWN_MS, nullptr);
    NotifyWinEvent(EVENT_SYSTEM_ALERT, keyNotice, OBJID_CLIENT, CHILDID_SELF);
}

void closeKeyNotice()
{
    if (keyNotice)
        DestroyWindow(keyNotice); // its timer goes with it
    keyNotice = nullptr;
    if (noticeFont)
        DeleteObject(noticeFont);
    noticeFont = nullptr;
    noticeFontDpi = 0;
}

void onKeyNotice(KeyNotice notice, HWND receiver)
{
    if (notice == NOTICE_NONE)
        closeKeyNotice();
    else if (!aboutBox && !settingsBox) // never over a box's rows, where a rest presses nothing
        showKeyNotice(keypadWindow, notice, receiver);
}

void keepNoticeBeside(HWND keypad)
{
    if (!keyNotice)
        return;
    if (IsIconic(keypad))
        closeKeyNotice(); // nothing on the screen to stand beside
    else
        layOut(keypad);
}

LRESULT CALLBACK noticeWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        paintNotice(window);
        return 0;
    case WM_ERASEBKGND:
        return 1; // the paint covers it all
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE; // the application in front stays in front
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        SetCapture(window); // its release is the click's too, for no window beneath
        return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        if (GetCapture() == window)
            ReleaseCapture();
        closeKeyNotice(); // a click on it
        return 0;
    case WM_TIMER:
        closeKeyNotice(); // its time is up
        return 0;
    case WM_GETOBJECT:
        if (static_cast<LONG>(lParam) == OBJID_CLIENT)
            return answerAlertAccessible(window, wParam);
        break;
    case WM_SYSCOLORCHANGE:
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    case WM_DESTROY:
        if (keyNotice == window)
            keyNotice = nullptr;
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
