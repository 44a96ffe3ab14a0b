// Typing a key into the application the user works in.
#pragma once

#include <windows.h>

#include "keys/typing_choices.h"

extern HWND targetWindow;
// What the digit keys, Enter and the decimal key send (DigitsChoice, DecimalChoice).
extern UINT digitsChoice;
extern UINT decimalChoice;

// Carried by every keystroke the keypad sends (dwExtraInfo), so the switch's
// hook knows them from the keys other programs send, which may be a switch.
constexpr ULONG_PTR KEYPAD_KEYSTROKE_TAG = 0x4F72766B;

// How long a click waits for its target to come to the front: too short for a
// person to notice, long enough for the target's thread to finish activating.
constexpr DWORD TARGET_WAIT_MS = 100;
constexpr DWORD TARGET_POLL_MS = 5;

// A press and a release of the virtual-key code in the low byte of code, tagged as the keypad's.
void fillKeystroke(UINT code, INPUT (&records)[2]);
// The character the key of this code is to type where its own key may not
// type it on every layout: a main-row digit, or the chosen point or comma; 0
// for a key that goes as itself.
WCHAR keystrokeCharacter(UINT code, UINT digits, UINT decimal);
// The press and release that type code with these choices, where the receiving
// thread's layout answers layoutScan for keystrokeCharacter's character
// (VkKeyScanExW; read only where there is one) and layoutScanCode for the key
// it names (MapVirtualKeyExW, MAPVK_VK_TO_VSC_EX; read only for a point or a
// comma): the key with its keyboard scan code (and extended flag), the number
// pad's digits and Enter where chosen, a point or comma as the layout's own key
// where it needs no modifier, and elsewhere the character itself.
void planKeystroke(UINT code, SHORT layoutScan, INPUT (&records)[2], UINT digits = DIGITS_MAIN_ROW,
                   UINT decimal = DECIMAL_KEY, WORD layoutScanCode = 0);
// How long the wait for the target sleeps next, in ms; 0 ends the wait: the
// target is in front, the wait has run its time, or the last wait failed.
DWORD targetWaitSlice(bool targetInFront, DWORD waitedMs, DWORD lastWaitResult);
// Waits, at most TARGET_WAIT_MS, until targetWindow is the foreground window.
void waitForTargetInFront();
void sendKeystroke(UINT code);
void refreshTargetWindow();
