// The keypad follows Windows' high contrast and the system colours as they
// change, both ways and without a restart.
#pragma once

#include <windows.h>

// Whether a WM_SETTINGCHANGE concerns the keypad's look: high contrast on or off.
bool settingChangesLook(WPARAM setting);
// High contrast or the system colours changed: read them again and draw the
// whole keypad anew in the look they give.
void onSystemColoursChanged(HWND window);
