// Three ways to type: clicking, resting the pointer on a key, and scanning with
// a switch. Rest and scan are further sources of the same press a click
// makes: each posts KEYMSG_PRESS to the key it chose. While the keypad shows
// a box (About, Settings), they work the box's buttons instead of the keys.
#pragma once

#include <windows.h>

#include "keys/confirm_rule.h"
#include "keys/typing_choices.h"

constexpr UINT DEFAULT_REST_MS = 1000;
constexpr UINT DEFAULT_SCAN_STEP_MS = 1000;

extern UINT typingMode; // TypingMode
extern UINT restTimeMs;
extern UINT scanStepMs;
extern UINT switchChoice; // SwitchChoice
// True while the user drags the keypad (the system's move loop runs): no rest
// counts then. The keypad window sets it.
extern bool keypadMoving;

// Puts the chosen mode and switch in place: the scan and its switch keys only
// while scanning is chosen (the scan starts once the keypad or its box is on
// the screen); nothing of a mode left behind is kept.
void applyTypingMode(HWND keypad);
// Removes the switch's hook and every mark: the keypad is going.
void endTypingModes();

// The clock's part, once a tick: steps a rest or the scan while one runs.
// With nothing to wait for it costs nothing.
void stepTypingModes(HWND keypad, bool iconic);
// Whether a mode waits for time to pass (a rest under way, a box open in rest
// mode, a scan that steps by itself or its flash): the clock ticks on while it does.
bool typingModesWait(bool iconic);
// The clock ticks again after a spell without ticks: a rest counts from now,
// not from before the spell.
void onTicksResumed();
// A key's hit test: a rest may begin.
void onPointerOverKey(UINT index);
// A click on a key: a rest on it types nothing more.
void onKeyClicked(UINT index);
// A switch went down while scanning: the one switch or the one that picks
// (steps false), or the one that steps (two switches). The scan starts, moves
// on or picks; what it picks is pressed, a box's button by these PressMeans.
// Answers false when scanning is not chosen.
bool onSwitchPressed(bool steps, UINT means);

// ---- boxes ----

// Posted to a box: its button with this control id (wParam) was pressed by a
// rest or the scan, by the PressMeans in lParam; the box does what a click does.
constexpr UINT BOXMSG_PRESS = WM_APP + 0x30;
// Posted to a box: the switch that steps, of two switches, went down; in
// order with the presses, so a pick after it comes after.
constexpr UINT BOXMSG_STEPPED = WM_APP + 0x31;
constexpr UINT BOX_MAX_TARGETS = 40;

// The buttons of the box now open, in rows (rows[i] is buttons[i]'s, from 0
// up, in the order the scan goes), take the keys' place for rests and the
// scan until the box is gone. The target under the pointer is spent: it
// presses only after the pointer has left it. Called again when the buttons
// change, the scan starts again at the first row.
void setBoxTargets(HWND box, const HWND *buttons, const UINT *rows, UINT count);
// The box is going: the keys are typed again, the one under the pointer only
// once the pointer has left it, however the box was closed.
void clearBoxTargets(HWND box);
// What the box shows highlighted: a whole row (its number), or one button.
UINT boxHighlightedRow();
HWND boxHighlightedButton();
// Whether a button of the box is highlighted, alone or with its row.
bool boxButtonHot(HWND button);
