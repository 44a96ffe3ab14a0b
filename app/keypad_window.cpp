#include "app/keypad_window.h"

#include "app/about_box.h"
#include "app/build_settings.h"
#include "app/keypad_app.h"
#include "app/saved_position.h"
#include "keys/key_table.h"
#include "keys/key_windows.h"
#include "render/animation_clock.h"
#include "render/background_effects.h"
#include "render/drawing_surfaces.h"
#include "render/frame_present.h"
#include "render/palette.h"
#include "res/resource_ids.h"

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

LRESULT CALLBACK keypadWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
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
