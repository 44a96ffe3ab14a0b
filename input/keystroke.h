// Typing a key into the application the user works in.
#pragma once

#include <windows.h>

extern HWND targetWindow;

// Carried by every keystroke the keypad sends (dwExtraInfo), so the switch's
// hook knows them from the keys other programs send, which may be a switch.
constexpr ULONG_PTR KEYPAD_KEYSTROKE_TAG = 0x4F72766B;

// How long a click waits for its target to come to the front: too short for a
// person to notice, long enough for the target's thread to finish activating.
constexpr DWORD TARGET_WAIT_MS = 100;
constexpr DWORD TARGET_POLL_MS = 5;

// A press and a release of the virtual-key code in the low byte of code, tagged as the keypad's.
void fillKeystroke(UINT code, INPUT (&records)[2]);
// The press and release that type code where the receiving thread's layout
// answers digitScan (VkKeyScanExW of the digit's character; read only for the
// digit keys): the key with its keyboard scan code (and extended flag), or a
// digit as a character where the key would not type it.
void planKeystroke(UINT code, SHORT digitScan, INPUT (&records)[2]);
// How long the wait for the target sleeps next, in ms; 0 ends the wait: the
// target is in front, the wait has run its time, or the last wait failed.
DWORD targetWaitSlice(bool targetInFront, DWORD waitedMs, DWORD lastWaitResult);
// Waits, at most TARGET_WAIT_MS, until targetWindow is the foreground window.
void waitForTargetInFront();
void sendKeystroke(UINT code);
void refreshTargetWindow();
