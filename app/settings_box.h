// The Settings box: every row of the settings table as a row of large choices
// that a click, a rest or the scan can press, and the Keep button that a new
// way of typing or a new switch waits for.
#pragma once

#include <windows.h>

// The open Settings box, or nullptr.
extern HWND settingsBox;

INT_PTR CALLBACK settingsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Opens the box over the keypad, or brings the one already open to the front.
void showSettingsBox(HWND keypad);
// A choice took effect (from the box, the window menu or a command): the open
// box shows the current choices, at the keypad's current size.
void showSettingsChoices();
