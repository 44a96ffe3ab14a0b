// Whether a key the keypad types can reach the program in front, and what the
// user is told when it cannot. Windows drops input sent to a program of higher
// integrity, or to an elevated one from one that is not, and says nothing:
// SendInput still answers that it sent everything.
#pragma once

#include <windows.h>

// What a process's token says, as far as it could be read.
struct TokenFacts {
    bool read;       // false: the process or its token could not be opened
    DWORD integrity; // the mandatory label's level: 0x2000 medium, 0x3000 high
    bool elevated;
    bool uiAccess; // may drive the user interface of any program (assistive technology)
};

// Whether Windows keeps the keypad's keys from a program with the target's token.
// Nothing read of either side says no: a notice must never be a false alarm.
bool keysBlockedByPrivilege(const TokenFacts &keypad, const TokenFacts &target);

enum KeyNotice : UINT {
    NOTICE_NONE = 0,          // the key reached a program that takes it
    NOTICE_ADMINISTRATOR = 1, // the program in front runs as administrator
    NOTICE_REFUSED = 2,       // Windows took fewer events than it was given
    NOTICE_SWITCH_UNHEARD = 3, // the program in front runs as administrator: the switch's
                               // keys go to it unheard while it is in front
};

// What a keystroke of `given` events, `sent` of them taken by SendInput, tells
// the user: the named program first, as that is what the user can act on.
KeyNotice noticeForKeystroke(bool blocked, UINT sent, UINT given);
// What a new window in front tells a user who scans with a switch key: the
// keyboard hook hears no key meant for a program it could not type into.
KeyNotice noticeForForeground(bool blocked);
