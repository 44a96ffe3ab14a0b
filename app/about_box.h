// The modal About box of the build.
#pragma once

#include <windows.h>

INT_PTR CALLBACK aboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void showAboutBox(HWND owner);
