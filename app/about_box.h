// The modal About box of the build, and its way on to the Settings box.
#pragma once

#include <windows.h>

// The open About box, or nullptr.
extern HWND aboutBox;

INT_PTR CALLBACK aboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Opens the box, or brings the one already open to the front. Answers how it
// closed: IDOK, IDCANCEL, or IDC_ABOUT_SETTINGS when the Settings box is to
// open in its place; 0 when it did not open.
INT_PTR showAboutBox(HWND owner);
// The keypad took a new size: the open box follows it, its buttons as large
// as a key again, beside the keypad and whole on the work area.
void showAboutAtKeypadSize();
// Lays OK and Settings out one under the other, at least as large as a key;
// answers the box's size at the DPI, grown from the client size to hold them
// and the highlight's frame.
SIZE layoutAboutButtons(HWND dialog, SIZE client, UINT dpi);
