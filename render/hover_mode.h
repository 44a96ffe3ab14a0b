// The hover mode, which every effect follows: where the pointer is relative
// to the keypad.
#pragma once

#include <windows.h>

enum HoverMode : UINT {
    HOVER_OFF = 0,  // effects off
    HOVER_AWAY = 1, // pointer away from the keypad
    HOVER_BODY = 2, // pointer over the bare body
    HOVER_KEY = 3,  // pointer over a key
};

// Everything that moves the hover mode. nextHoverMode holds every transition.
enum HoverEvent : UINT {
    HOVER_AT_START,
    HOVER_ON_BODY_HIT,     // the keypad's hit test found its own client area
    HOVER_ON_KEY_HIT,      // a key window's hit test
    HOVER_POINTER_OUTSIDE, // the clock's pointer test: outside the window rectangle
    HOVER_POINTER_INSIDE,  // the clock's pointer test: inside it
};

// Set at start from the build; the plain build's keypad stands still.
extern bool effectsEnabled;
extern UINT hoverMode; // HoverMode

UINT nextHoverMode(HoverEvent event, UINT mode, bool effects);
