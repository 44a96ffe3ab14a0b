// The keypad window: what it owns from creation to destruction, its
// caption-like body and its two commands.
#pragma once

#include <windows.h>

LRESULT CALLBACK keypadWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void onKeypadCreate(HWND window);
void onKeypadDestroy(HWND window);
LRESULT onKeypadHitTest(HWND window, WPARAM wParam, LPARAM lParam);
