// The hotkey that shows and hides the keypad from any application. Win+Shift:
// the system keeps the Win key's combinations for itself, so applications
// leave them alone, and no keyboard layout types a character with them, as
// Ctrl+Alt (AltGr) does on many.
#pragma once

#include <windows.h>

constexpr UINT HOTKEY_MODIFIERS = MOD_WIN | MOD_SHIFT;
constexpr UINT HOTKEY_KEY = 'K';
constexpr int KEYPAD_HOTKEY_ID = 1;

extern UINT hotkeyChoice; // 1: the hotkey is wanted
extern bool hotkeyInUse;  // wanted, but another program holds it

// Registers the hotkey while it is chosen, and lets it go when not.
void applyHotkeyChoice(HWND window);
void releaseHotkey(HWND window);
enum HotkeyAction { HOTKEY_SHOWS, HOTKEY_MINIMIZES, HOTKEY_DOES_NOTHING };
// Minimized or hidden, the keypad comes back; shown, it is minimized, but not
// while a box of its own is open, which would stay on the screen without it.
HotkeyAction hotkeyAction(bool hidden, bool boxOpen);
// What hotkeyAction says: the keypad back above every other topmost window,
// with the application in front left in front, or minimized.
void onKeypadHotkey(HWND window, bool boxOpen);
