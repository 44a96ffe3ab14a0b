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

// Layered only while the fade is chosen, so the keypad draws as ever without it.
void applyFadeChoice(HWND window);
// Something moved or was pressed: fully opaque at once, and the fade waits
// again for the pointer to stay away.
void keypadInUse(HWND window);
// The wait is over: fades, and no timer runs on.
void onFadeTimer(HWND window);
bool keypadFaded();
