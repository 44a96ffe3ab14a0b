// A word to the clock that something on the keypad moves or is waited for:
// the clock runs its timer only then, and stops it once nothing moves. The
// clock stands above the parts that ask, so it hands them this handler.
#pragma once

using TickRequestHandler = void (*)();

// The clock's answer to a request; nullptr: requests go unheard (the clock is
// gone, or a test drives the ticks itself).
void setTickRequestHandler(TickRequestHandler handler);
// Hover, press, rest, switch, restore: the clock ticks from now on until
// nothing moves any more. Cheap when it already does.
void requestTicks();
