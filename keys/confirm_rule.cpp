#include "keys/confirm_rule.h"

#include "keys/typing_choices.h"

Confirmation confirmNothing() { return {false, 0, 0, 0, 0, 0, false}; }

bool confirmNeeded(UINT keptMode, UINT keptSwitch, UINT mode, UINT switchChoice)
{
    return mode != keptMode || (mode == TYPING_SCAN && switchChoice != keptSwitch);
}

void confirmChoice(Confirmation &state, UINT oldMode, UINT oldSwitch, UINT mode,
                   UINT switchChoice, DWORD now)
{
    if (!state.pending) {
        state.keptMode = oldMode;
        state.keptSwitch = oldSwitch;
    }
    state.mode = mode;
    state.switchChoice = switchChoice;
    state.pending = confirmNeeded(state.keptMode, state.keptSwitch, mode, switchChoice);
    state.deadline = now + CONFIRM_MS;
    state.stepped = false; // the proof must follow the latest choice
}

void confirmStepped(Confirmation &state)
{
    if (state.pending)
        state.stepped = true;
}

void confirmCommanded(Confirmation &state, bool typing, UINT value)
{
    if (!state.pending)
        return;
    if (typing) {
        state.keptMode = value;
        state.mode = value;
    } else {
        state.keptSwitch = value;
        state.switchChoice = value;
        state.stepped = false; // steps of another switch prove nothing of this one
    }
    state.pending = confirmNeeded(state.keptMode, state.keptSwitch, state.mode, state.switchChoice);
}

bool confirmKeptBy(const Confirmation &state, UINT means)
{
    if (!state.pending)
        return false;
    switch (state.mode) {
    case TYPING_CLICK:
        return means == PRESS_BY_CLICK;
    case TYPING_REST:
        return means == PRESS_BY_REST;
    case TYPING_SCAN:
        // Of two switches, the one that picks alone could reach Keep, as its
        // row comes first: the one that steps must have shown it works too.
        if (state.switchChoice == SWITCH_TWO && !state.stepped)
            return false;
        // A new switch must show that it works; a button press on the keypad
        // is a switch in every choice, so it keeps only the scan itself.
        return means == PRESS_BY_SWITCH_KEY ||
               (means == PRESS_BY_SWITCH_BUTTON && state.switchChoice == state.keptSwitch);
    }
    return false;
}

bool confirmExpired(const Confirmation &state, DWORD now)
{
    // The signed difference stays right when the tick count wraps past zero between now and the
    // deadline.
    return state.pending && static_cast<LONG>(now - state.deadline) >= 0;
}

UINT confirmSecondsLeft(const Confirmation &state, DWORD now)
{
    if (!state.pending || confirmExpired(state, now))
        return 0;
    // Adding 999 rounds up: 14001 ms left gives 15, and 1 ms still gives 1.
    return (state.deadline - now + 999) / 1000;
}
