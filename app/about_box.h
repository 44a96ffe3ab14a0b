// The modal About box of the build.
#pragma once

#include <windows.h>

// The open About box, or nullptr.
extern HWND aboutBox;

INT_PTR CALLBACK aboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Opens the box, or brings the one already open to the front.
void showAboutBox(HWND owner);
