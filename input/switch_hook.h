// The Space key as the switch of a scanning keypad: a low-level keyboard hook on
// a thread of its own, installed only while scanning is chosen. Windows removes
// a hook that answers late, so the hook only posts to the keypad and returns.
// It looks at nothing but whether a key is Space, and keeps nothing.
#pragma once

#include <windows.h>

// To the keypad window: the switch. wParam tells which: the hook's Space up or
// down, or a button press on the keypad while scanning.
constexpr UINT KEYPADMSG_SWITCH = WM_APP + 0x20;
constexpr WPARAM SWITCH_SPACE_UP = 0;
constexpr WPARAM SWITCH_SPACE_DOWN = 1;
constexpr WPARAM SWITCH_BUTTON = 2;

// How often the hook is put in afresh while scanning: Windows removes a hook
// that answered late without a word, and this brings it back.
constexpr UINT SWITCH_HOOK_RENEW_MS = 2000;

// Installs the hook for the keypad window; true when it runs (also when it already did).
bool startSwitchHook(HWND keypad);
// Removes the hook and ends its thread.
void stopSwitchHook();
// The hook's thread runs (scanning is chosen).
bool switchHookRunning();
// A hook is in place at this moment.
bool switchHookInstalled();
// Takes the hook out behind the thread's back, as the system removes a slow
// one; the thread puts it back at its next renewal.
void dropSwitchHook();
