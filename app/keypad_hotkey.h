// The hotkey that shows and hides the keypad from any application. Win+Shift:
// the system keeps the Win key's combinations for itself, so applications
// leave them alone, and no keyboard layout types a character with them, as
// Ctrl+Alt (AltGr) does on many.
#pragma once

#include <windows.h>

#define HOTKEY_NAME L"Win+Shift+K"
constexpr UINT HOTKEY_MODIFIERS = MOD_WIN | MOD_SHIFT;
constexpr UINT HOTKEY_KEY = 'K';
constexpr int KEYPAD_HOTKEY_ID = 1;

extern UINT hotkeyChoice; // 1: the hotkey is wanted
extern bool hotkeyInUse;  // wanted, but another program holds it

// Registers the hotkey while it is chosen, and lets it go when not.
void applyHotkeyChoice(HWND window);
void releaseHotkey(HWND window);
// Minimized or hidden, the keypad comes back above every other topmost window,
// with the application in front left in front; shown, it is minimized.
void onKeypadHotkey(HWND window);
