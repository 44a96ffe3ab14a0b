// The 28 key windows: hover, press, release and what a click does.
#pragma once

#include <windows.h>

constexpr const wchar_t *KEY_CLASS_NAME = L"SubKeysClass";

// The keypad the key windows stand on: their commands and, while scanning, their
// button presses go there. Set once the keypad is made.
extern HWND keypadWindow;

int createKeyWindows(HWND parent);
// Moves and sizes every key window to its place at the current screen scale.
void placeKeyWindows();
LRESULT CALLBACK keyWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// To the keypad window: the pointer has left a key or the body, and may be
// off the keypad.
constexpr UINT KEYPADMSG_POINTER_LEFT = WM_APP + 0x21;

// Asks for the leave message of the window the pointer is now on (TME_LEAVE
// for a key, with TME_NONCLIENT for the keypad's body): the pointer leaving
// is an event, not something a timer looks for.
void watchPointerLeave(HWND window, DWORD flags);
// A leave message arrived for this window: the keypad hears of it.
void pointerLeft(HWND window);

// The state changes of the pointer messages, by key index.
void onKeyHitTest(UINT index);
void onKeyPress(UINT index);
void onKeyRelease(UINT index);
// The whole work of the left button on a key: down brings the target to the
// front, presses the key, lets it repeat and holds the pointer; up (lParam the
// point in window's client area) ends the press, releases the key under the
// button and does what that key does (types it, unless it has repeated, or
// runs its command).
void onKeyButtonDown(UINT index);
void onKeyButtonUp(HWND window, LPARAM lParam);
// The key's window lost the pointer before its button came up.
void onKeyCaptureLost(UINT index);
// The first half of every press: the target taken from the foreground and
// brought to the front, the key shown pressed.
void pressKeyDown(UINT index);
// A whole click at once, as an assistive program asks for it.
void pressKeyOnce(UINT index);
