// The keypad window: what it owns from creation to destruction, its
// caption-like body and its two commands.
#pragma once

#include <windows.h>

LRESULT CALLBACK keypadWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void onKeypadCreate(HWND window);
void onKeypadDestroy(HWND window);
// Full build: the window's position (or, minimized, the one read at start) goes to the registry.
void rememberPosition(HWND window);
void onKeypadEndSession(HWND window, WPARAM ending);
LRESULT onKeypadHitTest(HWND window, WPARAM wParam, LPARAM lParam);
void onKeypadPaint(HWND window);
