// A press of a key from elsewhere than its button: a rest, the scan and
// assistive programs post it to the key's window, which presses the key as a
// click does, from the message loop and never inside their own call.
#pragma once

#include <windows.h>

// Posted to a key window: press the key as a click would (its accessible default action).
constexpr UINT KEYMSG_PRESS = WM_APP + 0x19;
