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

// The window menu's sizes, and the scale that follows the DPI and the choice.
void addSizeMenu(HWND window);
// Shows the keypad at the scale its monitor, screenDpi and scaleChoice give,
// keeping its top-left corner; nothing happens when the scale stays.
void rescaleKeypad(HWND window);
bool onKeypadSysCommand(HWND window, WPARAM command);
void onKeypadDpiChanged(HWND window, WPARAM dpi);
LRESULT onKeypadGetDpiScaledSize(HWND window, WPARAM dpi, LPARAM size);
void onKeypadPaint(HWND window);
