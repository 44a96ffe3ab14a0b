// Three ways to type: clicking, resting the pointer on a key, and scanning with
// one switch. Rest and scan are further sources of the same press a click
// makes: each posts KEYMSG_PRESS to the key it chose.
#pragma once

#include <windows.h>

enum TypingMode : UINT {
    TYPING_CLICK = 0,
    TYPING_REST = 1,
    TYPING_SCAN = 2,
};

constexpr UINT DEFAULT_REST_MS = 1000;
constexpr UINT DEFAULT_SCAN_STEP_MS = 1000;

extern UINT typingMode; // TypingMode
extern UINT restTimeMs;
extern UINT scanStepMs;
// True while the user drags the keypad (the system's move loop runs): no rest
// counts then. The keypad window sets it.
extern bool keypadMoving;

// Puts the chosen mode in place: the scan and its switch only while scanning
// is chosen (the scan starts once the keypad is on the screen); nothing of a
// mode left behind is kept.
void applyTypingMode(HWND keypad);
// Removes the switch's hook and every mark: the keypad is going.
void endTypingModes();

// The clock's part, once a tick: steps a rest or the scan while one runs.
// With nothing to wait for it costs nothing.
void stepTypingModes(HWND keypad, bool iconic);
// Whether a mode waits for time to pass (a rest under way, a box's button
// rested on, a running scan or its flash): the clock ticks on while it does.
bool typingModesWait(bool iconic);
// A key's hit test: a rest may begin.
void onPointerOverKey(UINT index);
// A click on a key: a rest on it types nothing more.
void onKeyClicked(UINT index);
// The button of an open box (About's OK) that a rest presses as a click
// would, counting down in its text; nullptr once the box is gone.
void restOnButton(HWND button);
// The switch went down: the scan starts, moves to the keys of a row or picks;
// a key it picks is pressed. Answers false when scanning is not chosen.
bool onSwitchPressed();
