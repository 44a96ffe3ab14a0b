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

// What the digit keys and Enter send: the main row's keys, or the number pad's
// (for programs that tell them apart, and for Alt codes).
enum DigitsChoice : UINT {
    DIGITS_MAIN_ROW = 0,
    DIGITS_NUMBER_PAD = 1,
};

// What the decimal key types: the number pad's decimal key, which types the
// layout's separator, or always a point or a comma.
enum DecimalChoice : UINT {
    DECIMAL_KEY = 0,
    DECIMAL_POINT = 1,
    DECIMAL_COMMA = 2,
};
