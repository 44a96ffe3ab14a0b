// Typing a key into the application the user works in.
#pragma once

#include <windows.h>

extern HWND targetWindow;

// A press and a release of the virtual-key code in the low byte of code.
void fillKeystroke(UINT code, INPUT (&records)[2]);
void sendKeystroke(UINT code);
void refreshTargetWindow();
