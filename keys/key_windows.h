// The 28 key windows: hover, press, release and what a click does.
#pragma once

#include <windows.h>

int createKeyWindows(HWND parent);
// Moves and sizes every key window to its place at the current screen scale.
void placeKeyWindows();
LRESULT CALLBACK keyWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The state changes of the pointer messages, by key index.
void onKeyHitTest(UINT index);
void onKeyPress(UINT index);
void onKeyRelease(UINT index);
