// A key held down types itself again and again, as a keyboard's key does.
#pragma once

#include <windows.h>

// The key windows' own timer, which runs only while a key is held.
constexpr UINT_PTR KEY_REPEAT_TIMER_ID = 1;

struct KeyRepeatTiming {
    UINT delayMs;    // from the button-down to the first repeat
    UINT intervalMs; // between two repeats
};

// Whether the button that presses as the left one is down at this moment.
bool primaryButtonDown();

// The system's keyboard settings as times: delay 0 to 3 is 250 to 1,000 ms,
// speed 0 to 31 about 2.5 to 30 repeats a second; larger values count as the largest.
KeyRepeatTiming keyRepeatTiming(UINT delaySetting, UINT speedSetting);

// Button-down on the key: a key that types may repeat, with the timing the
// system's settings give now. A command key never does.
void startKeyRepeat(UINT index);
// The key's timer: types the key again while the button stays down, the pointer
// on the key and the keypad open; otherwise stops.
void onKeyRepeatTimer(UINT index);
// Button-up: stops any repeat, and answers whether this key has typed itself
// while held (then the release types nothing more).
bool endKeyRepeat(UINT index);
void stopKeyRepeat();
