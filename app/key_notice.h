// The notice that a key did not or could not arrive: a small tooltip-like
// window beside the keypad, shown without activation, that names the program
// in front, is announced to assistive programs as an alert, and goes by
// itself. It is not a box: the keys, rests and the scan go on under it.
#pragma once

#include <windows.h>

#include "keys/delivery_rule.h"

constexpr const wchar_t *NOTICE_CLASS_NAME = L"OrvixNoticeClass";
constexpr UINT_PTR NOTICE_TIMER_ID = 1;
constexpr UINT NOTICE_SHOWN_MS = 10000;

// The open notice, or nullptr.
extern HWND keyNotice;

LRESULT CALLBACK noticeWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// What the keystroke just sent tells the user: the notice shown, renewed with
// its new text, or closed when the key reached a program that takes it.
void onKeyNotice(KeyNotice notice, HWND receiver);
// Shows or renews the notice beside the keypad.
void showKeyNotice(HWND keypad, KeyNotice notice, HWND receiver);
void closeKeyNotice();
// The keypad moved or changed its size: the notice stays beside it, at its scale.
void keepNoticeBeside(HWND keypad);

// The DPI its text and margins are drawn at: the monitor's, or more where the
// keypad was made larger, so its words grow with the keys they are read beside.
UINT noticeDpi(UINT monitorDpi, UINT keypadScale);

// Where a notice of this size stands beside a keypad: below it, above it, at
// its right or its left, whichever the work area holds whole (true); else
// below it, moved into the work area (false: it may cover the keypad).
bool placeNoticeBeside(const RECT &keypad, const RECT &work, SIZE size, int gap, POINT &at);
