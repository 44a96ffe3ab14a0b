#include "keys/scan_rule.h"

#include "keys/key_table.h"

namespace {

// The first step of a pass is half as long again as the others.
DWORD stepLength(UINT position, DWORD stepMs) { return position == 0 ? stepMs * 3 / 2 : stepMs; }

void beginPass(ScanState &state, UINT phase, DWORD from, DWORD stepMs)
{
    state.phase = phase;
    state.column = 0;
    if (phase == SCAN_ROWS)
        state.row = 0;
    state.pass = 0;
    state.stepEnd = from + stepLength(0, stepMs);
}

bool due(const ScanState &state, DWORD now) { return static_cast<LONG>(now - state.stepEnd) >= 0; }

// One step of the highlight, counted from when the last one ended.
void advanceOnce(ScanState &state, DWORD stepMs)
{
    const DWORD from = state.stepEnd;
    switch (state.phase) {
    case SCAN_ROWS:
        if (++state.row == SCAN_ROW_COUNT) {
            state.row = 0;
            if (++state.pass == SCAN_PASSES) {
                state.phase = SCAN_PAUSED;
                return;
            }
        }
        state.stepEnd = from + stepLength(state.row, stepMs);
        return;
    case SCAN_KEYS:
        if (++state.column == SCAN_COLUMN_COUNT) {
            state.column = 0;
            if (++state.pass == SCAN_PASSES) {
                beginPass(state, SCAN_ROWS, from, stepMs);
                return;
            }
        }
        state.stepEnd = from + stepLength(state.column, stepMs);
        return;
    case SCAN_FLASH:
        beginPass(state, SCAN_ROWS, from, stepMs);
        return;
    }
}

} // namespace

ScanState scanWaiting() { return {SCAN_WAITING, 0, 0, 0, 0, NO_KEY}; }

void scanStart(ScanState &state, DWORD now, DWORD stepMs)
{
    state.picked = NO_KEY;
    beginPass(state, SCAN_ROWS, now, stepMs);
}

bool scanAdvance(ScanState &state, DWORD now, DWORD stepMs)
{
    if (!scanRunning(state) || !due(state, now))
        return false;
    // Late by a whole step or more (the machine was busy or asleep): one step,
    // counted from now, rather than a rush through every step missed.
    if (now - state.stepEnd >= stepMs)
        state.stepEnd = now;
    advanceOnce(state, stepMs);
    return true;
}

UINT scanSwitch(ScanState &state, DWORD now, DWORD stepMs)
{
    switch (state.phase) {
    case SCAN_ROWS:
        beginPass(state, SCAN_KEYS, now, stepMs);
        return NO_KEY;
    case SCAN_KEYS:
        state.picked = state.column * SCAN_ROW_COUNT + state.row;
        state.phase = SCAN_FLASH;
        state.stepEnd = now + SCAN_FLASH_MS;
        return state.picked;
    case SCAN_WAITING:
    case SCAN_PAUSED:
        scanStart(state, now, stepMs); // this press only wakes the scan
        return NO_KEY;
    }
    return NO_KEY; // the flash: the switch is not heard
}

bool scanHighlights(const ScanState &state, UINT index)
{
    if (index >= KEY_COUNT)
        return false;
    if (state.phase == SCAN_ROWS)
        return index % SCAN_ROW_COUNT == state.row;
    if (state.phase == SCAN_KEYS)
        return index == state.column * SCAN_ROW_COUNT + state.row;
    return false;
}

bool scanRunning(const ScanState &state)
{
    return state.phase == SCAN_ROWS || state.phase == SCAN_KEYS || state.phase == SCAN_FLASH;
}
