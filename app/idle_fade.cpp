#include "app/idle_fade.h"

#include "input/typing_modes.h"

UINT fadeChoice;

namespace {

bool faded;
bool menuShown;

bool pointerOverKeypad(HWND window)
{
    POINT pointer;
    if (!GetCursorPos(&pointer))
        return false;
    HWND under = WindowFromPoint(pointer);
    return under == window || IsChild(window, under);
}

bool mayFade(HWND window)
{
    return fadeMayWait(fadeChoice != 0, typingMode, IsWindowEnabled(window) != FALSE,
                       IsIconic(window) != FALSE, menuShown);
}

void setAlpha(HWND window, BYTE alpha)
{
    SetLayeredWindowAttributes(window, 0, alpha, LWA_ALPHA);
    faded = alpha != 255;
}

} // namespace

bool fadeMayWait(bool chosen, UINT mode, bool enabled, bool iconic, bool menuOpen)
{
    // Typing by rest or scan, a box open over it, or its menu open: it stays.
    return chosen && mode == TYPING_CLICK && enabled && !iconic && !menuOpen;
}

void applyFadeChoice(HWND window)
{
    const LONG_PTR exStyle = GetWindowLongPtrW(window, GWL_EXSTYLE);
    const bool layered = (exStyle & WS_EX_LAYERED) != 0;
    if (fadeChoice && !layered) {
        SetWindowLongPtrW(window, GWL_EXSTYLE, exStyle | WS_EX_LAYERED);
        setAlpha(window, 255); // a layered window shows nothing until it has its alpha
    } else if (!fadeChoice && layered) {
        KillTimer(window, FADE_TIMER_ID);
        SetWindowLongPtrW(window, GWL_EXSTYLE, exStyle & ~WS_EX_LAYERED);
        faded = false;
        RedrawWindow(window, nullptr, nullptr,
                     RDW_ERASE | RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
    }
    keypadInUse(window);
}

void keypadInUse(HWND window)
{
    if (!fadeChoice)
        return;
    if (faded)
        setAlpha(window, 255);
    // Started again at each use: the wait counts from the last one. Where the
    // pointer is, is looked at only once the wait is over: asked here, from
    // the hit tests that call this, it would hit-test the keypad again.
    if (mayFade(window))
        SetTimer(window, FADE_TIMER_ID, FADE_AFTER_MS, nullptr);
    else
        KillTimer(window, FADE_TIMER_ID);
}

void onFadeTimer(HWND window)
{
    // The user still on it stays, until the pointer's leave starts the wait
    // again. Asked first: the hit test that asking sends starts the wait anew.
    const bool fades = mayFade(window) && !pointerOverKeypad(window);
    KillTimer(window, FADE_TIMER_ID);
    if (fades)
        setAlpha(window, FADED_ALPHA);
}

bool keypadFaded() { return faded; }

void keypadMenuOpen(HWND window, bool open)
{
    // Moving onto the menu leaves the keypad: the wait waits for the menu instead.
    menuShown = open;
    keypadInUse(window);
}
