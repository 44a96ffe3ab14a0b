// Start-up of the keypad: the single instance, the window classes and the
// keypad window itself.
#pragma once

#include <windows.h>

constexpr int DEFAULT_LEFT = 100;
constexpr int DEFAULT_TOP = 100;
constexpr int TITLE_CAPACITY = 100;

constexpr const wchar_t *KEYPAD_CLASS_NAME = L"OrvaneClass";
// One name for both builds, so either keeps a second start of either away.
constexpr const wchar_t *INSTANCE_MUTEX_NAME = L"Velicor.Orvane.SingleInstance";

constexpr DWORD KEYPAD_EX_STYLE = WS_EX_TOPMOST | WS_EX_APPWINDOW | WS_EX_NOACTIVATE;
constexpr DWORD KEYPAD_STYLE = WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX;

extern HANDLE instanceMutex;
extern wchar_t windowTitle[TITLE_CAPACITY];

ATOM registerWindowClasses(HINSTANCE instance);
// How the keypad is first shown for the show command it was started with:
// minimized or not, but never activated.
int firstShowCommand(int showCommand, bool startsMinimized);
int createKeypadWindow(HINSTANCE instance, int showCommand);
// Runs the thread's messages until the keypad is gone, and makes sure it is; returns 0.
int runMessageLoop();
