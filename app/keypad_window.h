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
// The clock's answer to a request for ticks.
void onTicksRequested();
// The pointer left the body or a key: the hover mode follows it.
void onKeypadPointerLeft(HWND window);

// The rounded shape of the keypad with each pixel grown to a scale x scale block.
HRGN makeKeypadRegion(UINT scale);
// The scale for the keypad on this monitor at this DPI and scaleChoice.
UINT scaleOnMonitor(HMONITOR monitor, UINT dpi);

// Shows the keypad at the scale its monitor, screenDpi and scaleChoice give,
// keeping its top-left corner; nothing happens when the scale stays.
void rescaleKeypad(HWND window);
// The region and the key windows at the current scale, redrawn.
void reshapeKeypad(HWND window);
// Where a keypad of this size stands at a place of a work area (KeypadPlace).
POINT placeInWorkArea(const RECT &work, int width, int height, UINT place);
// Moves the keypad to a place on its monitor's work area (minimized: where it comes back).
void placeKeypad(HWND window, UINT place);
// A choice of the settings (its command) takes effect, and is stored when
// store is true (full build); the window menu and an open Settings box show
// it. False for any other command.
bool applySettingChoice(HWND window, UINT command, bool store);
bool onKeypadSysCommand(HWND window, WPARAM command);
// A minimized keypad back on the screen without being activated; false when not minimized.
bool onKeypadRestore(HWND window);
// The window menu at a point of the screen (a right-click on the body); the
// chosen item is posted as the WM_SYSCOMMAND it is.
void showWindowMenu(HWND window, LPARAM screenPoint);

// The box now open, About or Settings, or nullptr.
HWND openBox();
// One box at a time, whatever asks for one (a key, a rest, the scan, a
// command, an assistive program): false while a box is open, which comes to
// the front instead, since a box opened inside another's modal loop would
// give the keypad back to rests and the scan when it closes, under the other.
// Otherwise true, with a minimized keypad first back on the screen: a box is
// never shown without its keypad.
bool mayOpenBox(HWND window);
// The About key: the box, and the Settings box after it when asked for there.
void onKeypadAbout(HWND window);
// The switch while scanning (what and key as KEYPADMSG_SWITCH carries them):
// brings a minimized keypad back, and steps or picks on the keypad or its box.
void onKeypadSwitch(HWND window, WPARAM what, LPARAM key);

// The monitor whose size a DPI change is for: under the pointer in a drag, else the keypad's own.
HMONITOR monitorGoingTo(HWND window);
// Where the keypad stands after a DPI change: the corner the system suggests,
// at the keypad's own width and height.
RECT placeAfterDpiChange(const RECT &suggested, int width, int height);
void onKeypadDpiChanged(HWND window, WPARAM dpi, LPARAM suggestedRect);
LRESULT onKeypadGetDpiScaledSize(HWND window, WPARAM dpi, LPARAM size);
void onKeypadPaint(HWND window);
