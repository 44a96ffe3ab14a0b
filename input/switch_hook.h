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

// Installs the hook for the keypad window; true when it runs (also when it already did).
bool startSwitchHook(HWND keypad);
// Removes the hook and ends its thread.
void stopSwitchHook();
bool switchHookRunning();
