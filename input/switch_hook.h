// The switch keys of a scanning keypad: a low-level keyboard hook on a thread
// of its own, installed only while scanning is chosen. Windows removes a hook
// that answers late, so the hook only posts to the keypad and returns. It
// looks at nothing but whether a key is a switch key, and keeps nothing.
#pragma once

#include <windows.h>

#include "keys/typing_choices.h"

// To the keypad window: the switch. wParam tells which: a switch key went down
// (lParam its virtual-key code; its repeats and release are not told), or a
// button press on the keypad while scanning.
constexpr UINT KEYPADMSG_SWITCH = WM_APP + 0x20;
constexpr WPARAM SWITCH_KEY = 1;
constexpr WPARAM SWITCH_BUTTON = 2;

// How often the hook is put in afresh while scanning: Windows removes a hook
// that answered late without a word, and this brings it back.
constexpr UINT SWITCH_HOOK_RENEW_MS = 2000;
// The longest the keypad waits for the hook's thread to end.
constexpr DWORD SWITCH_HOOK_WAIT_MS = 2000;

// Whether a down of a switch key held down since heldSince is its repeat: the
// keyboard's repeats come within its delay. Later, the release was lost (the
// system had dropped the hook meanwhile) and this is a new press.
bool isSwitchRepeat(DWORD heldSince, DWORD now, DWORD keyboardDelayMs);

// Installs the hook for the keypad window, taking these keys; true when it
// runs (also when it already did, with the keys it has).
bool startSwitchHook(HWND keypad, SwitchKeys keys);
// Removes the hook and ends its thread.
void stopSwitchHook();
// The hook's thread runs (scanning is chosen).
bool switchHookRunning();
// A hook is in place at this moment.
bool switchHookInstalled();
// Takes the hook out behind the thread's back, as the system removes a slow
// one; the thread puts it back at its next renewal.
void dropSwitchHook();
