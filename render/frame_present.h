// What changed in the composed frame, and putting it on the screen: only what
// changed since the screen last got it, and nothing when nothing changed. The
// surfaces hold the pixels; this keeps account of them.
#pragma once

#include <windows.h>

#include "keys/keypad_geometry.h"

constexpr UINT PRESENT_AREA_MAX = 4;
// What one copy onto the window costs beyond its pixels, counted in pixels:
// about 30 us of calls and round trips, as much as 16 rows of the keypad.
constexpr int PRESENT_COPY_OVERHEAD = 16 * 350;

// The columns first to last of one frame row differ from the screen; first > last: none.
struct RowChange {
    int first;
    int last;
};

struct PresentPlan {
    UINT count; // 0: the screen already shows the frame
    RECT areas[PRESENT_AREA_MAX];
};

// Which areas of a width x height frame to copy so that the screen shows it:
// runs of changed rows, two runs joined where one copy is cheaper than two,
// all of them in one copy where that is cheaper or more would be needed; the
// whole frame when the screen's content is not known.
PresentPlan planPresent(const RowChange *rows, int width, int height, bool screenKnown);

// Shows FrameSurface: compares it with what the screen got last and copies
// the areas planPresent gives.
void presentFrame(HWND window);
// The screen may no longer show what it got (the system repainted, the window
// was hidden or is new): the next present copies the whole frame.
void forgetShownFrame();
// Whatever writes FrameSurface says so; a present after none copies nothing.
void noteFrameChanged();

// Whatever writes the back buffer says so: the frame's body is copied from
// it again only then.
void noteBackBufferChanged();

// The back buffer's body into FrameSurface, when the back buffer changed since
// the last copy; the key squares keep their faces.
void refreshFrameBody();
constexpr RECT WHOLE_FRAME = {0, 0, KEYPAD_WIDTH, KEYPAD_HEIGHT};
// What the clock does instead of invalidating and updating the keypad and its
// keys: the area of FrameSurface (art coordinates) onto all of them in one
// copy, without the round trips. A frame that cannot be whole is not shown:
// the screen keeps the last one.
void showFrame(HWND window, const RECT &area = WHOLE_FRAME);
