// A new way of typing, or a new switch, chosen in the Settings box is kept
// only once the user has pressed Keep by that new way; otherwise the keypad
// goes back after a while. So no choice can leave a user with a keypad they
// can no longer work.
#pragma once

#include <windows.h>

// How long a new way waits to be kept.
constexpr DWORD CONFIRM_MS = 15000;

// How a button of a box was pressed.
enum PressMeans : UINT {
    PRESS_BY_CLICK = 0,      // the pointer's button, or the keyboard, on the button itself
    PRESS_BY_REST = 1,       // a rest on it
    PRESS_BY_SWITCH_KEY = 2, // picked by the scan, with the switch key that picks
    PRESS_BY_SWITCH_BUTTON = 3, // picked by the scan, with a button press on the keypad
};

struct Confirmation {
    bool pending;
    UINT keptMode; // what is kept, and comes back when nothing is pressed
    UINT keptSwitch;
    UINT mode; // what was chosen and now works
    UINT switchChoice;
    DWORD deadline;
    bool stepped; // the switch that steps, of two, went down since the choice
};

Confirmation confirmNothing();
// Whether choosing (mode, switchChoice) over what is kept needs a Keep: the
// way of typing changes, or the switch changes while it is what types.
bool confirmNeeded(UINT keptMode, UINT keptSwitch, UINT mode, UINT switchChoice);
// A choice made at now, over what works at the moment: pending from now on,
// or nothing pending when the choice needs no Keep.
void confirmChoice(Confirmation &state, UINT oldMode, UINT oldSwitch, UINT mode,
                   UINT switchChoice, DWORD now);
// The switch that steps, of two switches, went down: one of the two proven.
void confirmStepped(Confirmation &state);
// A command from outside the box (a script, the window menu) set the way of
// typing (typing true) or the switch to value. It is trusted, as such a
// command always is: that setting is kept as it now is, and the wait goes on
// only while the box's choice of the other still needs a Keep.
void confirmCommanded(Confirmation &state, bool typing, UINT value);
// Whether Keep, pressed by these means, keeps what is pending: by the means
// that works it, with both switches for two (one stepped, the other picks).
bool confirmKeptBy(const Confirmation &state, UINT means);
// Whether the time to keep it is up at now.
bool confirmExpired(const Confirmation &state, DWORD now);
// The whole seconds left at now, rounded up, for the countdown.
UINT confirmSecondsLeft(const Confirmation &state, DWORD now);
