#include "keys/scan_rule.h"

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

UINT targetAt(const ScanShape &shape, UINT row, UINT column)
{
    return shape.first[row] + column * shape.stride;
}

// One step of the highlight, counted from when the last one ended.
void advanceOnce(ScanState &state, DWORD stepMs)
{
    const DWORD from = state.stepEnd;
    switch (state.phase) {
    case SCAN_ROWS:
        if (++state.row == state.shape.rows) {
            state.row = 0;
            // Stepped by a switch the user leads: the rows go round for as long as it steps.
            if (!state.stepsBySwitch && ++state.pass == SCAN_PASSES) {
                state.phase = SCAN_PAUSED;
                return;
            }
        }
        state.stepEnd = from + stepLength(state.row, stepMs);
        return;
    case SCAN_KEYS:
        if (++state.column == state.shape.columns[state.row]) {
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

ScanShape keypadScanShape()
{
    ScanShape shape = {};
    shape.rows = SCAN_ROW_COUNT;
    shape.stride = SCAN_ROW_COUNT;
    for (UINT row = 0; row < SCAN_ROW_COUNT; ++row) {
        shape.columns[row] = SCAN_COLUMN_COUNT;
        shape.first[row] = row;
    }
    return shape;
}

ScanShape rowsScanShape(const UINT *columns, UINT rows)
{
    ScanShape shape = {};
    shape.stride = 1;
    UINT next = 0;
    for (UINT row = 0; row < rows && row < SCAN_MAX_ROWS; ++row) {
        if (columns[row] == 0)
            continue; // an empty row could never be picked
        shape.columns[shape.rows] = columns[row];
        shape.first[shape.rows] = next;
        next += columns[row];
        ++shape.rows;
    }
    return shape;
}

ScanState scanWaiting() { return scanWaiting(keypadScanShape(), false); }

ScanState scanWaiting(const ScanShape &shape, bool stepsBySwitch)
{
    return {shape, stepsBySwitch, SCAN_WAITING, 0, 0, 0, 0, SCAN_NOTHING};
}

void scanStart(ScanState &state, DWORD now, DWORD stepMs)
{
    state.picked = SCAN_NOTHING;
    beginPass(state, state.shape.rows ? SCAN_ROWS : SCAN_PAUSED, now, stepMs);
}

bool scanAdvance(ScanState &state, DWORD now, DWORD stepMs)
{
    if (!scanRunning(state) || !due(state, now))
        return false;
    if (state.stepsBySwitch && state.phase != SCAN_FLASH)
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
        return SCAN_NOTHING;
    case SCAN_KEYS:
        state.picked = targetAt(state.shape, state.row, state.column);
        state.phase = SCAN_FLASH;
        state.stepEnd = now + SCAN_FLASH_MS;
        return state.picked;
    case SCAN_WAITING:
    case SCAN_PAUSED:
        scanStart(state, now, stepMs); // this press only wakes the scan
        return SCAN_NOTHING;
    }
    return SCAN_NOTHING; // the flash: the switch is not heard
}

void scanStep(ScanState &state, DWORD now, DWORD stepMs)
{
    switch (state.phase) {
    case SCAN_ROWS:
    case SCAN_KEYS:
        state.stepEnd = now;
        advanceOnce(state, stepMs);
        return;
    case SCAN_WAITING:
    case SCAN_PAUSED:
        scanStart(state, now, stepMs);
        return;
    }
}

bool scanHighlights(const ScanState &state, UINT index)
{
    const ScanShape &shape = state.shape;
    if (state.phase == SCAN_KEYS)
        return index == targetAt(shape, state.row, state.column);
    if (state.phase != SCAN_ROWS || index < shape.first[state.row])
        return false;
    const UINT offset = index - shape.first[state.row];
    return offset % shape.stride == 0 && offset / shape.stride < shape.columns[state.row];
}

UINT scanHighlightedRow(const ScanState &state)
{
    return state.phase == SCAN_ROWS ? state.row : SCAN_NOTHING;
}

bool scanRunning(const ScanState &state)
{
    return state.phase == SCAN_ROWS || state.phase == SCAN_KEYS || state.phase == SCAN_FLASH;
}

bool scanMovesByItself(const ScanState &state)
{
    return state.phase == SCAN_FLASH || (scanRunning(state) && !state.stepsBySwitch);
}
