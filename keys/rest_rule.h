// Typing by resting the pointer on a key: how long rests turn into one press.
#pragma once

#include <windows.h>

// A pointer passing over keys stays less than this on each: no progress before it.
constexpr DWORD REST_LOCK_ON_MS = 250;
// Off the key for less than this, the rest goes on where it was.
constexpr DWORD REST_SLIP_MS = 500;
// The progress of a rest, in thousandths of the whole.
constexpr UINT REST_PROGRESS_FULL = 1000;

struct RestState {
    UINT key;       // the key rested on, or NO_KEY
    DWORD restedMs; // time on it so far
    DWORD awayMs;   // time off it since the pointer slipped away; 0 while on it
    UINT next;      // another key the pointer is on meanwhile, or NO_KEY
    DWORD nextMs;   // time on that key
    UINT spent;     // the key that has typed: the pointer must leave it first
};

struct RestStep {
    UINT press;    // the key to press now, or NO_KEY
    UINT progress; // of the key rested on, 0 to REST_PROGRESS_FULL - 1; 0 shows nothing
    bool waiting;  // whether further steps can change anything while the pointer stays
};

RestState restStart();
// The time a key takes to type: twice the rest time for the three command keys,
// so that a stray rest does not close the keypad.
DWORD restNeededMs(UINT key, DWORD restMs);
// Advances the rest by elapsedMs with the pointer over key under (NO_KEY: on the
// body, or off the keypad). Where no rest may count (dragging, minimized, About
// box open) allowed is false: the rest is dropped, and a spent key stays spent
// whatever under says, until an allowed step finds the pointer off it.
RestStep stepRest(RestState &state, UINT under, DWORD elapsedMs, DWORD restMs, bool allowed);
// A click on a key types it: a rest on it must not type it again.
void restClicked(RestState &state, UINT key);
