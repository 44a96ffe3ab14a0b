// The switch keys of a scanning keypad: a low-level keyboard hook on a thread
// of its own, installed only while scanning is chosen. Windows removes a hook
// that answers late, so the hook only posts to the keypad and returns. It
// looks at nothing but whether a key is a switch key, and keeps nothing.
#pragma once

#include <windows.h>

#include "keys/typing_choices.h"

// To the keypad window: the switch. wParam tells which: a switch key went down
// (lParam its virtual-key code; its repeats and release are not told), or a
// button press on the keypad while scanning.
constexpr UINT KEYPADMSG_SWITCH = WM_APP + 0x20;
constexpr WPARAM SWITCH_KEY = 1;
constexpr WPARAM SWITCH_BUTTON = 2;
// To the keypad window, at a renewal: another window is in front (lParam).
constexpr UINT KEYPADMSG_FOREGROUND = WM_APP + 0x23;

// How often the hook is put in afresh while scanning: Windows removes a hook
// that answered late without a word, and this brings it back.
constexpr UINT SWITCH_HOOK_RENEW_MS = 2000;
// The longest the keypad waits for the hook's thread to end.
constexpr DWORD SWITCH_HOOK_WAIT_MS = 2000;

// Whether a down of a switch key held down since heldSince is its repeat: the
// keyboard's repeats come within its delay. Later, the release was lost (the
// system had dropped the hook meanwhile) and this is a new press.
bool isSwitchRepeat(DWORD heldSince, DWORD now, DWORD keyboardDelayMs);

// What the hook knows of one switch key.
struct SwitchTrack {
    bool passing;   // the applications saw it go down: its repeats and release are theirs
    bool swallowed; // its press was swallowed: so are its repeats and its release
    bool repeating; // the keyboard repeats it
    bool unsure;    // the hook went in afresh since its press: its release may have gone by unseen
    DWORD lastDown; // its press or last repeat (the event's time, ms)
};

enum SwitchVerdict : UINT {
    SWITCH_PASSES,    // to the applications
    SWITCH_SWALLOWED, // kept from them, and tells nothing: a repeat, a release
    SWITCH_PRESSED,   // kept from them: a press of the switch
};

// A switch key went down or up at this time, with the keyboard's repeat delay
// (the system's setting, in ms): what the hook does with it.
UINT trackSwitchKey(SwitchTrack &track, bool down, DWORD time, DWORD keyboardDelayMs);
// The hook went in afresh, and the key is down or up for the applications at
// this moment. It may have been out since it last saw the key: a press it
// swallows never reaches the applications' key state, so a key down for them
// went down while it was out, and is theirs whatever came before.
void renewSwitchTrack(SwitchTrack &track, bool downForApplications);

// Which hook thread says its hook is in (its id, 0 for none). Each thread
// marks only while it is the thread that acts and unmarks only its own mark,
// so one left behind, that did not end when asked, can neither claim the hook
// nor clear the mark of the one that replaced it; and a mark left by any
// thread but the acting one tells nothing.
LONG hookMarkAfterIn(LONG mark, LONG thread, LONG activeThread);
LONG hookMarkAfterOut(LONG mark, LONG thread);
bool hookMarkShowsIn(LONG mark, LONG activeThread);

// Installs the hook for the keypad window, taking these keys; true when it
// runs (also when it already did, with the keys it has).
bool startSwitchHook(HWND keypad, SwitchKeys keys);
// Removes the hook and ends its thread.
void stopSwitchHook();
// The hook's thread runs (scanning is chosen).
bool switchHookRunning();
// A hook is in place at this moment.
bool switchHookInstalled();
// Takes the hook out behind the thread's back, as the system removes a slow
// one; the thread puts it back at its next renewal.
void dropSwitchHook();
// Makes the hook's thread stop for this long at its next renewal, with its
// fresh hook in, as a thread the system does not run for a while: asked to
// end meanwhile, it is left behind.
void stallSwitchHookRenewal(DWORD ms);
// The hook's thread stops as asked, at this moment.
bool switchHookRenewalStalled();
