#include "app/idle_fade.h"

#include "input/typing_modes.h"

UINT fadeChoice;

namespace {

bool faded;

bool pointerOverKeypad(HWND window)
{
    POINT pointer;
    if (!GetCursorPos(&pointer))
        return false;
    HWND under = WindowFromPoint(pointer);
    return under == window || IsChild(window, under);
}

// Typing by rest or scan, a box open over it, or the user still on it: it stays.
bool mayFade(HWND window)
{
    return fadeChoice && typingMode == TYPING_CLICK && IsWindowEnabled(window) &&
           !IsIconic(window) && !pointerOverKeypad(window);
}

void setAlpha(HWND window, BYTE alpha)
{
    SetLayeredWindowAttributes(window, 0, alpha, LWA_ALPHA);
    faded = alpha != 255;
}

} // namespace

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
    // Started again at each use: the wait counts from the last one.
    if (mayFade(window))
        SetTimer(window, FADE_TIMER_ID, FADE_AFTER_MS, nullptr);
    else
        KillTimer(window, FADE_TIMER_ID);
}

void onFadeTimer(HWND window)
{
    KillTimer(window, FADE_TIMER_ID);
    if (mayFade(window))
        setAlpha(window, FADED_ALPHA);
}

bool keypadFaded() { return faded; }
