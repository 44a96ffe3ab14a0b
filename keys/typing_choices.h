// The ways to type and the switches a scanning user may choose.
#pragma once

#include <windows.h>

enum TypingMode : UINT {
    TYPING_CLICK = 0,
    TYPING_REST = 1,
    TYPING_SCAN = 2,
};

enum SwitchChoice : UINT {
    SWITCH_SPACE = 0,
    SWITCH_ENTER = 1,
    SWITCH_INSERT = 2,
    SWITCH_TWO = 3, // Space steps, Enter picks
};

// The keys that serve as switches, as virtual-key codes: one that steps and
// picks as the scan goes (step and pick the same), or two.
struct SwitchKeys {
    UINT step;
    UINT pick;
};

constexpr SwitchKeys switchKeysOf(UINT choice)
{
    return choice == SWITCH_ENTER    ? SwitchKeys{VK_RETURN, VK_RETURN}
           : choice == SWITCH_INSERT ? SwitchKeys{VK_INSERT, VK_INSERT}
           : choice == SWITCH_TWO    ? SwitchKeys{VK_SPACE, VK_RETURN}
                                     : SwitchKeys{VK_SPACE, VK_SPACE}; // anything else: the first
}
