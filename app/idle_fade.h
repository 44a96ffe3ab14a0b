// Fading when not in use: once the pointer has stayed away from the keypad a
// while, with no key pressed, it shows through at about 40 %; anything that
// uses it brings it back at once. Never while typing by rest or scan, which
// keep the user's eyes on it.
#pragma once

#include <windows.h>

extern UINT fadeChoice; // 1: the keypad fades when not in use

constexpr UINT_PTR FADE_TIMER_ID = 2; // the animation clock's is 1
constexpr UINT FADE_AFTER_MS = 1500;
constexpr BYTE FADED_ALPHA = 102; // of 255

// Whether the fade may wait and then fade: chosen, typing by clicking, enabled
// (a box of its own keeps it disabled), not minimized and its menu closed.
// Where the pointer is, is asked only once the wait is over.
bool fadeMayWait(bool chosen, UINT mode, bool enabled, bool iconic, bool menuOpen);

// Layered only while the fade is chosen, so the keypad draws as ever without it.
void applyFadeChoice(HWND window);
// Something moved or was pressed: fully opaque at once, and the wait for the
// next fade starts again.
void keypadInUse(HWND window);
// The wait is over: fades unless the pointer is on it, and no timer runs on.
void onFadeTimer(HWND window);
// The keypad's window menu opens or closes: it never fades under its menu,
// and the wait starts afresh once the menu is gone.
void keypadMenuOpen(HWND window, bool open);
bool keypadFaded();
