// Typing with one switch: a highlight steps down the rows, then along the
// chosen row, and the switch picks what it is on.
#pragma once

#include <windows.h>

constexpr UINT SCAN_ROW_COUNT = 4;
constexpr UINT SCAN_COLUMN_COUNT = 7;
// Passes over the rows, or along a row, before the scan gives up on them.
constexpr UINT SCAN_PASSES = 2;
// After a pick: how long the picked key flashes and the switch is not heard.
constexpr DWORD SCAN_FLASH_MS = 400;

enum ScanPhase : UINT {
    SCAN_WAITING, // chosen, not started: the keypad is not on the screen
    SCAN_ROWS,    // a row is highlighted
    SCAN_KEYS,    // a key of the chosen row is highlighted
    SCAN_FLASH,   // a key was picked
    SCAN_PAUSED,  // no pick for two cycles: no highlight until the switch
};

struct ScanState {
    UINT phase; // ScanPhase
    UINT row;
    UINT column;
    UINT pass;     // passes completed in this phase
    DWORD stepEnd; // when the highlight moves on (ms, the caller's clock)
    UINT picked;   // the key flashing, in SCAN_FLASH
};

ScanState scanWaiting();
// Starts at the first row. The first step of each pass lasts half as long again,
// so the user can follow where the highlight went.
void scanStart(ScanState &state, DWORD now, DWORD stepMs);
// Moves the highlight on while its time is up at now; answers whether anything changed.
bool scanAdvance(ScanState &state, DWORD now, DWORD stepMs);
// The switch went down at now: answers the key to press, or NO_KEY.
UINT scanSwitch(ScanState &state, DWORD now, DWORD stepMs);
// Whether the key of this index is highlighted.
bool scanHighlights(const ScanState &state, UINT index);
// Whether the scan moves on by itself: not while waiting or paused.
bool scanRunning(const ScanState &state);
