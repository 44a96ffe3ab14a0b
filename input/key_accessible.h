// What a key tells screen readers, voice control and switch access: a named
// push button whose default action presses it, and what it sends where a
// choice makes that other than its face says.
#pragma once

#include <windows.h>

// The key window's answer to WM_GETOBJECT for its client area.
LRESULT answerKeyAccessible(HWND window, WPARAM wParam);
// A box's button's answer: the system's own object for it, hot-tracked while
// hot(window) says it is highlighted.
LRESULT answerButtonAccessible(HWND window, WPARAM wParam, bool (*hot)(HWND));
// The notice's answer: an alert, whose name is the window's text.
LRESULT answerAlertAccessible(HWND window, WPARAM wParam);

// The digits or decimal choice changed: assistive programs hear that the keys'
// descriptions ("number pad 7") did.
void announceKeyDescriptions();

// How many key and button objects are alive: each lives only while a caller holds it.
LONG liveKeyAccessibleObjects();

// The objects are handed out through COM, which wants the thread in an apartment
// of its own: callers' calls then arrive through this thread's message loop, one
// at a time, never on another thread. Left once the message loop has ended.
bool enterAccessibilityApartment();
void leaveAccessibilityApartment();
