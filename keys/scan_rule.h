// Typing with a switch: a highlight steps down the rows, then along the
// chosen row, and the switch picks what it is on. The same rule scans the
// keypad's keys and the buttons of a box; each is a shape of rows.
#pragma once

#include <windows.h>

constexpr UINT SCAN_ROW_COUNT = 4;
constexpr UINT SCAN_COLUMN_COUNT = 7;
constexpr UINT SCAN_MAX_ROWS = 12; // the Settings box's ten rows, and room to grow
// Passes over the rows, or along a row, before the scan gives up on them.
constexpr UINT SCAN_PASSES = 2;
// After a pick: how long the picked target flashes and the switch is not heard.
constexpr DWORD SCAN_FLASH_MS = 400;
constexpr UINT SCAN_NOTHING = 255;

// What a scan moves over: rows of targets, none empty. The target at a row
// and column has the index first[row] + column * stride.
struct ScanShape {
    UINT rows;
    UINT columns[SCAN_MAX_ROWS];
    UINT first[SCAN_MAX_ROWS];
    UINT stride;
};

// The keypad: four rows of seven keys, a key's index being column * 4 + row.
ScanShape keypadScanShape();
// Rows of the given lengths, their targets numbered row after row from 0.
ScanShape rowsScanShape(const UINT *columns, UINT rows);

enum ScanPhase : UINT {
    SCAN_WAITING, // chosen, not started: the keypad is not on the screen
    SCAN_ROWS,    // a row is highlighted
    SCAN_KEYS,    // a target of the chosen row is highlighted
    SCAN_FLASH,   // a target was picked
    SCAN_PAUSED,  // no pick for two cycles: no highlight until the switch
};

struct ScanState {
    ScanShape shape;
    bool stepsBySwitch; // two switches: one steps, one picks; no stepping by itself
    UINT phase;         // ScanPhase
    UINT row;
    UINT column;
    UINT pass;     // passes completed in this phase
    DWORD stepEnd; // when the highlight moves on (ms, the caller's clock)
    UINT picked;   // the target flashing, in SCAN_FLASH
};

ScanState scanWaiting();
ScanState scanWaiting(const ScanShape &shape, bool stepsBySwitch);
// Starts at the first row. The first step of each pass lasts half as long again,
// so the user can follow where the highlight went.
void scanStart(ScanState &state, DWORD now, DWORD stepMs);
// Moves the highlight on while its time is up at now; answers whether anything changed.
// Stepped by a switch, only a flash ends by time.
bool scanAdvance(ScanState &state, DWORD now, DWORD stepMs);
// The switch went down at now (the one switch, or the one that picks): answers
// the target to press, or SCAN_NOTHING.
UINT scanSwitch(ScanState &state, DWORD now, DWORD stepMs);
// The switch that steps went down at now (two switches): the highlight moves
// on one step, or a scan not under way starts.
void scanStep(ScanState &state, DWORD now, DWORD stepMs);
// Whether the target of this index is highlighted.
bool scanHighlights(const ScanState &state, UINT index);
// The row highlighted as a whole, or SCAN_NOTHING.
UINT scanHighlightedRow(const ScanState &state);
// Whether the scan is under way: not while waiting or paused.
bool scanRunning(const ScanState &state);
// Whether time moves the scan on, so that the clock must tick for it: a scan
// under way that steps by itself, or a flash. Stepped by a switch, the
// highlight stands still until the switch steps it.
bool scanMovesByItself(const ScanState &state);
