#include "app/keypad_window.h"

#include "app/about_box.h"
#include "app/build_settings.h"
#include "app/keypad_app.h"
#include "app/saved_position.h"
#include "keys/click_work.h"
#include "keys/key_table.h"
#include "keys/key_windows.h"
#include "render/animation_clock.h"
#include "render/background_effects.h"
#include "render/drawing_surfaces.h"
#include "render/frame_present.h"
#include "render/palette.h"
#include "render/screen_scale.h"
#include "res/resource_ids.h"

// Messages of Windows 8.1 and 10 that older headers lack.
#ifndef WM_DPICHANGED
#define WM_DPICHANGED 0x02E0
#endif
#ifndef WM_GETDPISCALEDSIZE
#define WM_GETDPISCALEDSIZE 0x02E4
#endif

namespace {

struct SizeItem {
    UINT command;
    UINT choice;
    const wchar_t *text;
};

constexpr SizeItem SIZE_ITEMS[] = {
    {SIZECMD_AUTOMATIC, SCALE_AUTOMATIC, L"Automatic size"},
    {SIZECMD_1X, SCALE_1X, L"Size 1x"},
    {SIZECMD_2X, SCALE_2X, L"Size 2x"},
    {SIZECMD_3X, SCALE_3X, L"Size 3x"},
};

void checkSizeItem(HWND window)
{
    HMENU menu = GetSystemMenu(window, FALSE);
    for (const SizeItem &item : SIZE_ITEMS) {
        if (item.choice == scaleChoice)
            CheckMenuRadioItem(menu, SIZECMD_AUTOMATIC, SIZECMD_3X, item.command, MF_BYCOMMAND);
    }
}

void resizeKeepingCorner(HWND window)
{
    const int width = toScreen(KEYPAD_WIDTH);
    const int height = toScreen(KEYPAD_HEIGHT);
    if (IsIconic(window)) {
        // The size it comes back at when restored.
        WINDOWPLACEMENT placement = {};
        placement.length = sizeof placement;
        if (GetWindowPlacement(window, &placement)) {
            placement.rcNormalPosition.right = placement.rcNormalPosition.left + width;
            placement.rcNormalPosition.bottom = placement.rcNormalPosition.top + height;
            placement.showCmd = SW_SHOWMINNOACTIVE;
            SetWindowPlacement(window, &placement);
        }
    } else {
        SetWindowPos(window, nullptr, 0, 0, width, height,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

} // namespace

void onKeypadCreate(HWND window)
{
    initKeyTable();
    loadKeyGlyphs();
    HDC windowDc = createDrawingSurfaces(window);
    forgetBackBuffer();
    forgetShownFrame(); // a new window has shown nothing yet
    initPalette();
    ReleaseDC(window, windowDc);
    createKeyWindows(window);
    addSizeMenu(window);
    SetTimer(window, ANIMATION_TIMER_ID, ANIMATION_PERIOD_MS, onAnimationTick);
}

void onKeypadPaint(HWND window)
{
    paintKeypad(window);
    forgetShownFrame(); // the system repaints when what it showed was lost
}

void rememberPosition(HWND window)
{
    if constexpr (BUILD_REMEMBERS_POSITION) {
        // A minimized window's rectangle is the icon's: keep the position read at start.
        RECT rect;
        if (!IsIconic(window) && GetWindowRect(window, &rect)) {
            savedPosition.left = rect.left;
            savedPosition.top = rect.top;
        }
        storeSavedPosition();
    }
}

void onKeypadDestroy(HWND window)
{
    KillTimer(window, ANIMATION_TIMER_ID);
    releaseDrawingSurfaces();
    freeKeyGlyphs();
    rememberPosition(window);
}

void onKeypadEndSession(HWND window, WPARAM ending)
{
    // The session ends the process right after this message, with no destruction.
    if (ending)
        rememberPosition(window);
}

LRESULT onKeypadHitTest(HWND window, WPARAM wParam, LPARAM lParam)
{
    LRESULT hit = DefWindowProcW(window, WM_NCHITTEST, wParam, lParam);
    if (hit != HTCLIENT)
        return hit;
    hoverMode = nextHoverMode(HOVER_ON_BODY_HIT, hoverMode, effectsEnabled);
    if (hoveredKey != NO_KEY)
        keyTable[hoveredKey].anim = ANIM_IDLE;
    hoveredKey = NO_KEY;
    return HTCAPTION; // the bare body drags the keypad
}

void addSizeMenu(HWND window)
{
    HMENU menu = GetSystemMenu(window, FALSE);
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    for (const SizeItem &item : SIZE_ITEMS) {
        MENUITEMINFOW info = {};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STRING;
        info.fType = MFT_STRING | MFT_RADIOCHECK; // shown as radio items, checked or not
        info.wID = item.command;
        info.dwTypeData = const_cast<wchar_t *>(item.text);
        InsertMenuItemW(menu, GetMenuItemCount(menu), TRUE, &info);
    }
    checkSizeItem(window);
}

void rescaleKeypad(HWND window)
{
    const UINT scale =
        scaleOnMonitor(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), screenDpi);
    if (scale == screenScale)
        return;
    screenScale = scale;
    resizeKeepingCorner(window);
    // The window takes the new region and deletes the old one.
    SetWindowRgn(window, makeKeypadRegion(screenScale), TRUE);
    placeKeyWindows();
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

bool onKeypadSysCommand(HWND window, WPARAM command)
{
    // The system uses the command's low four bits itself.
    const UINT chosen = static_cast<UINT>(command & 0xFFF0);
    for (const SizeItem &item : SIZE_ITEMS) {
        if (item.command != chosen)
            continue;
        scaleChoice = item.choice;
        checkSizeItem(window);
        if constexpr (BUILD_REMEMBERS_SCALE)
            storeScaleChoice(scaleChoice);
        rescaleKeypad(window);
        return true;
    }
    return false;
}

void onKeypadDpiChanged(HWND window, WPARAM dpi)
{
    // The suggested rectangle would move the keypad; it keeps its corner instead.
    screenDpi = LOWORD(dpi);
    rescaleKeypad(window);
}

LRESULT onKeypadGetDpiScaledSize(HWND window, WPARAM dpi, LPARAM size)
{
    // The size the keypad will take at that DPI, not the system's proportional guess.
    const int k = static_cast<int>(
        scaleOnMonitor(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), LOWORD(dpi)));
    SIZE *answer = reinterpret_cast<SIZE *>(size);
    if (!answer)
        return FALSE;
    answer->cx = KEYPAD_WIDTH * k;
    answer->cy = KEYPAD_HEIGHT * k;
    return TRUE;
}

LRESULT CALLBACK keypadWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (deferredPastClick(window, message, wParam, lParam))
        return 0;
    switch (message) {
    case WM_CREATE:
        onKeypadCreate(window);
        return 1;
    case WM_DESTROY:
        onKeypadDestroy(window);
        PostQuitMessage(0);
        return 0;
    case WM_PAINT:
        onKeypadPaint(window);
        return 0;
    case WM_NCCALCSIZE:
        return 0; // no frame, no caption: the whole window is client area
    case WM_NCHITTEST:
        return onKeypadHitTest(window, wParam, lParam);
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE; // a click must leave the user's application active
    case WM_ENDSESSION:
        onKeypadEndSession(window, wParam);
        return 0;
    case WM_SYSCOMMAND:
        if (onKeypadSysCommand(window, wParam))
            return 0;
        break;
    case WM_DPICHANGED:
        onKeypadDpiChanged(window, wParam);
        return 0;
    case WM_GETDPISCALEDSIZE:
        return onKeypadGetDpiScaledSize(window, wParam, lParam);
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case MAINCMD_ABOUT:
            showAboutBox(window);
            return 0;
        case MAINCMD_EXIT:
            DestroyWindow(window);
            return 0;
        }
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
